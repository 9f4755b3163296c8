#pragma once
// ApplicationManager: the entry object. The first scene carries one; on creation it settles the application
// mode, launches the framework services in a fixed order and enters the first status. For the rest of the
// process it forwards the engine's frame, late, fixed-step, GUI, gizmo, pause, focus and quit callbacks to
// the static chains below, to which the managers subscribe in their own Init.
//
// The per-frame, late, fixed-step, GUI, gizmo and module-init-end chains run unguarded: an exception ends
// that raise (the engine reports it). Pause, focus and quit run inside one guard that logs the exception.

#include <boost/describe/class.hpp>
#include <string>
#include <vector>

#include "core/app/app_mode.h"
#include "core/app/launch_slots.h"
#include "core/app/singleton.h"
#include "engine/base/multicast.h"

namespace core {

using ApplicationVoidCallback = engine::Multicast<>;
using ApplicationBoolCallback = engine::Multicast<bool>;

class ApplicationManager : public SceneSingleton<ApplicationManager> {
 public:
  // Scene-set fields, in declaration order.
  core::AppMode m_AppMode = core::AppMode::Developing;
  bool m_useAssetsBundle = false;
  bool m_recordInput = true;
  bool m_quickLunch = true;
  std::string m_Status;
  std::vector<std::string> m_globalLogic;
  std::string currentStatus;
  bool showLanguageValue = false;
  bool useCacheWhenLoadResource = true;
  // Which launch routine the entry object runs on creation: the live AppLaunch (false), or the alternative
  // AppLaunchBackUp with the developer menu and replay manager outside Release (true). A stand-in setting
  // for what the engine's editor would choose.
  bool m_useLaunchBackUp = false;

  static inline ApplicationVoidCallback s_OnApplicationUpdate;
  static inline ApplicationVoidCallback s_OnApplicationLateUpdate;
  static inline ApplicationVoidCallback s_OnApplicationFixedUpdate;
  static inline ApplicationVoidCallback s_OnApplicationOnGUI;
  static inline ApplicationVoidCallback s_OnApplicationOnDrawGizmos;
  static inline ApplicationBoolCallback s_OnApplicationPause;
  static inline ApplicationBoolCallback s_OnApplicationFocus;
  static inline ApplicationVoidCallback s_OnApplicationQuit;
  static inline ApplicationVoidCallback s_OnApplicationModuleInitEnd;

  // The services the launch starts that stand above the core.
  static LaunchSlots& Slots();

  // The application mode. With no entry object it is the mode a launch would settle (the "AppMode"
  // preference, else Developing); reading it never creates an entry object.
  static core::AppMode AppMode();
  bool UseAssetsBundle() const { return m_useAssetsBundle; }
  // The application version, ".", the hot-update version.
  static std::string Version();

  void AppLaunch();
  void AppLaunchBackUp();
  void SetResourceLoadType(bool useCache);
  void InitGlobalLogic();

  // Back to a fresh process: chains emptied, slots emptied. For tests.
  static void ResetForTests();

  BOOST_DESCRIBE_CLASS(ApplicationManager, (SceneSingleton<ApplicationManager>),
                       (m_AppMode, m_useAssetsBundle, m_recordInput, m_quickLunch, m_Status, m_globalLogic,
                        currentStatus, showLanguageValue, useCacheWhenLoadResource, m_useLaunchBackUp),
                       (), ())

 protected:
  void OnAwake() override;
  void OnFrame() override;
  void OnLateFrame() override;
  void OnFixedStep() override;
  void OnGuiPass() override;
  void OnGizmos() override;
  void OnPaused(bool paused) override;
  void OnFocused(bool focused) override;
  void OnQuitting() override;
  void OnDestroyed() override {}  // the entry object keeps its registration

 private:
  // The mode from the preferences (outside the desktop editors), keeping `scene_mode` on any failure.
  static core::AppMode SettleMode(core::AppMode scene_mode, bool log_failure);
};

}  // namespace core
