#pragma once
// Boot gestures: hidden inputs that ask a running build for its console. ConsoleBootManager holds one
// detector per gesture, polls them every frame and GUI pass, and each detector calls its trigger once,
// the first time its gesture is seen: F12 + A + left Shift held together, or one touch in the top-left
// third of the screen (edges excluded).

#include <functional>
#include <memory>
#include <vector>

#include "diagnostics/erc_settings.h"

namespace diag {

class BootFunctionBase {
 public:
  virtual ~BootFunctionBase() = default;
  virtual void OnInit(const ERCSettingData& config, std::function<void()> onTriggerBoot) = 0;
  virtual void OnUpdate() = 0;
  virtual void OnGUI() = 0;
};

class KeyboardBootConsole : public BootFunctionBase {
 public:
  void OnInit(const ERCSettingData& config, std::function<void()> onTriggerBoot) override;
  void OnUpdate() override;
  void OnGUI() override {}
  bool IsBoot() const { return isBoot; }

 private:
  std::function<void()> OnTriggerBoot;
  ERCSettingData config;
  bool isBoot = false;
};

class TouchScreenBootConsole : public BootFunctionBase {
 public:
  void OnInit(const ERCSettingData& config, std::function<void()> onTriggerBoot) override;
  void OnUpdate() override;
  void OnGUI() override {}
  bool IsBoot() const { return isBoot; }

 private:
  std::function<void()> OnTriggerBoot;
  ERCSettingData config;
  int tapCount = 0;
  bool isBoot = false;
};

class ConsoleBootManager {
 public:
  // Creates one detector of each kind (keyboard, then touch) and initialises each, guarded. A second
  // Init adds a second set, as the detectors are never removed.
  static void Init(const ERCSettingData& config, std::function<void()> onTriggerBoot);
  static void OnUpdate();
  static void OnGUI();
  static std::size_t Count();
  // No detectors. Tests.
  static void ResetForTests();
  // The detector kinds in their fixed order, as factories (tests may add a kind).
  static std::vector<std::function<std::unique_ptr<BootFunctionBase>()>>& Kinds();
};

}  // namespace diag
