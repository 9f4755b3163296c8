#pragma once
// ApplicationStatusManager: the status machine. Creates statuses by simple class name (through the type
// registry), keeps one of each for the process, and switches between them with or without a screen fade.
//
// A faded switch turns UI input off and darkens the screen; at full dark it turns input on, closes the old
// status's windows without animation, exits the old status, makes the memory check, makes the new status
// current and enters it; the screen clears after a delay. An unfaded switch does the same at once, the old
// windows closing with their animations. The first entry (no current status) happens at once, unfaded.

#include <map>
#include <memory>
#include <string>

#include "core/app/application_status.h"
#include "core/app/status_window.h"
#include "engine/base/multicast.h"
#include "engine/reflect/type_name.h"

namespace core {

class ApplicationStatusManager {
 public:
  static inline IApplicationStatus* s_currentAppStatus = nullptr;
  static inline std::string s_lastAppStatusName;
  static inline std::string s_currentAppStatusName;
  static inline engine::Multicast<IApplicationStatus*> OnStatusChangeCallBack;
  static inline float s_fadeInTime = 0.2f;
  static inline float s_afterInDelayTime = 0.1f;
  static inline float s_fadeOutTime = 0.2f;

  // The calls the machine makes upward: window manager, screen fade, memory manager.
  static StatusSlots& Slots();

  static void Init();
  static void EnterStatus(const std::string& statusName, bool isFade = true);
  template <class T>
  static void EnterStatus(bool isFade = true) {
    EnterStatus(engine::SimpleTypeName<T>(), isFade);
  }
  template <class T>
  static void ForceEnterStatus(bool isFade = true) {
    EnterStatusLogic(engine::SimpleTypeName<T>(), isFade);
  }
  static void EnterStatusLogic(const std::string& statusName, bool isFade);
  static void EnterTestModel(const std::string& statusName);
  template <class T>
  static void EnterTestModel() {
    EnterTestModel(engine::SimpleTypeName<T>());
  }

  static IApplicationStatus* GetStatus(const std::string& statusName);
  static IApplicationStatus* CreateStatus(const std::string& statusName);
  template <class T>
  static T* GetStatus() {
    return &dynamic_cast<T&>(*GetStatus(engine::SimpleTypeName<T>()));
  }
  template <class T>
  static T* CreateStatus() {
    return &dynamic_cast<T&>(*CreateStatus(engine::SimpleTypeName<T>()));
  }

  static void SetFadeTime(float fadeInTime, float afterInDelayTime, float fadeOutTime);
  static void AppUpdate();
  static void AppOnGUI();

  // True while a faded switch is darkening or clearing (drawn by the screen fade, or timed undrawn).
  static bool IsFading();
  // Back to the state before the first launch: no statuses, default times, empty slots. For tests.
  static void ResetForTests();

 private:
  static std::map<std::string, std::unique_ptr<IApplicationStatus>, std::less<>>& Cache();
  static bool CanCreate(const std::string& statusName);
  static void DarkPoint(const std::string& statusName);
  static bool MakeCurrent(const std::string& statusName);
  static void EnterCurrent(const std::string& statusName);
  static void MemoryCheck();
};

}  // namespace core
