#pragma once
// AppModuleHost: a component that owns application modules and drives their hooks from its own
// callbacks. Nothing in the shipped launch adds one; it is the host a module-based application uses.
//
// Order (modules in the order they were added):
//   creation   OnCreate of every module, then OnEnable of the enabled ones (a module added later gets
//              both at once when the host already exists)
//   start      OnStart, just before the first frame
//   per frame  OnUpdate, OnFixedUpdate, OnLateUpdate, OnGUIUpdate, OnDrawGizmosUpdate: enabled modules only
//   pause, focus, quit: OnApplicationPause, OnApplicationFocus, OnApplicationQuit of every module
//   ReleaseCache: OnReleaseCache of every module
//   destroy    OnDisable of the enabled ones, then OnDestroy of every module
// Each hook of each module runs in its own guard: an exception is logged and the next module goes on.

#include <boost/describe/class.hpp>
#include <memory>
#include <string_view>
#include <vector>

#include "core/app/app_module.h"
#include "core/app/game_boot_config.h"
#include "engine/scene/component.h"

namespace core {

class AppModuleHost : public engine::Component {
 public:
  AppModuleHost& AddModule(std::unique_ptr<AppModuleBase> module);
  // The first module of that name (GetModuleName), or null.
  AppModuleBase* GetModule(std::string_view name) const;
  const std::vector<std::unique_ptr<AppModuleBase>>& Modules() const { return modules_; }

  void ReleaseCache();
  // Restores every module that has a snapshot in the configuration (before the host is added, so that
  // OnCreate sees the restored settings).
  void ApplySettings(GameBootConfig& config);

 protected:
  void OnCreated() override;
  void OnStarted() override;
  void OnFrame() override;
  void OnFixedStep() override;
  void OnLateFrame() override;
  void OnGuiPass() override;
  void OnGizmos() override;
  void OnPaused(bool paused) override;
  void OnFocused(bool focused) override;
  void OnQuitting() override;
  void OnDestroyed() override;

 private:
  template <class Hook>
  void Each(std::string_view hook, bool enabledOnly, Hook&& call);
  void CreateModule(AppModuleBase& module);
  void EnsureStarted();

  std::vector<std::unique_ptr<AppModuleBase>> modules_;
  bool created_ = false;
  bool started_ = false;
  BOOST_DESCRIBE_CLASS(AppModuleHost, (engine::Component), (), (), ())
};

}  // namespace core
