#pragma once
// UIManager: the window manager. Every screen is a window: an object made through the pool from the template
// whose resource name is the window's name, carrying one UIWindowBase component. The manager keeps, per window
// name, a list of open and a list of hidden (created, closed, kept for reuse) instances, and reuses a hidden
// instance before it builds a new one. Life-cycle events go out through UISystemEvent at each step:
//
//   create         OnInit                                      -> status Create, hidden and inactive
//   open           OnOpen, OnOpened, OnStartEnterAnim          -> status OpenAnim
//   enter ends     OnCompleteEnterAnim, then the open callback -> status Open
//   close (anim)   OnStartExitAnim                             -> status CloseAnim
//   exit ends      OnCompleteExitAnim, then callback and close step
//   close step     OnClose, OnClosed                           -> status Close, hidden again
//   hide / show    OnHide / OnShow                             -> status Hide / Open (lists unchanged)
//   destroy        OnDestroy                                   -> back to the pool
//
// The manager lives on the persistent object "UIManager" (found in the scene, or made from the resource of
// that name) with the layer, stack and animation managers and the UI event system. Init also fills the status
// machine's window and fade slots. Main thread only.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/object.h"
#include "engine/reflect/ordered_map.h"
#include "engine/reflect/type_name.h"
#include "ui/ui_event.h"
#include "ui/ui_manager_parts.h"
#include "ui/ui_window_base.h"

namespace engine {
class EventSystem;
}

namespace ui {

class UIManager {
 public:
  using WindowList = std::vector<engine::Ref<UIWindowBase>>;
  using WindowMap = engine::OrderedMap<std::string, WindowList>;

  static void Init();
  static void SetUIManager(engine::SceneObject& object);
  static void SetEventSystemEnable(bool enable);

  // The manager object and its parts; each runs Init first when its value is missing.
  static engine::SceneObject* UIManagerGo();
  static UILayerManager* GetUILayerManager();
  static UIAnimManager* GetUIAnimManager();
  static UIStackManager* GetUIStackManager();
  static engine::EventSystem* GetEventSystem();

  static std::vector<std::string> GetCameraNames();
  // The camera of the entry found for the key (null when its object carries none).
  static engine::Camera* GetCamera(const std::string& key);
  static void ChangeUICamera(UIWindowBase& ui, const std::string& cameraKey);
  static void ResetUICamera(UIWindowBase& ui);

  static UIWindowBase& CreateUIWindow(const std::string& UIName);
  template <class T>
  static T& CreateUIWindow() {
    return dynamic_cast<T&>(CreateUIWindow(engine::SimpleTypeName<T>()));
  }
  static UIWindowBase& OpenUIWindow(const std::string& UIName, const UICallBack& callback = {},
                                    const UIParams& objs = {});
  template <class T>
  static T& OpenUIWindow(const UICallBack& callback = {}, const UIParams& objs = {}) {
    return dynamic_cast<T&>(OpenUIWindow(engine::SimpleTypeName<T>(), callback, objs));
  }
  static void CloseUIWindow(UIWindowBase& UI, bool isPlayAnim = true, const UICallBack& callback = {},
                            const UIParams& objs = {});
  static void CloseUIWindow(const std::string& UIname, bool isPlayAnim = true, const UICallBack& callback = {},
                            const UIParams& objs = {});
  template <class T>
  static void CloseUIWindow(bool isPlayAnim = true, const UICallBack& callback = {}, const UIParams& objs = {}) {
    CloseUIWindow(engine::SimpleTypeName<T>(), isPlayAnim, callback, objs);
  }

  static UIWindowBase& ShowUI(UIWindowBase& ui);
  static UIWindowBase& HideUI(UIWindowBase& ui);
  static UIWindowBase* ShowUI(const std::string& UIName);
  static UIWindowBase* HideUI(const std::string& UIName);
  static void HideOtherUI(const std::string& UIName);
  static void ShowOtherUI(const std::string& UIName);
  static void CloseAllUI(bool isPlayerAnim = true);
  static void CloseLastUI(UIType uiType);

  // Loads the window's resource asynchronously, then opens it.
  static void OpenUIAsync(const std::string& UIName, const UICallBack& callback = {}, const UIParams& objs = {});
  template <class T>
  static void OpenUIAsync(const UICallBack& callback = {}, const UIParams& objs = {}) {
    OpenUIAsync(engine::SimpleTypeName<T>(), callback, objs);
  }
  // The same load without opening: warms the cache.
  static void LoadUIAsync(const std::string& name);

  static void DestroyUI(UIWindowBase& UI);
  static void DestroyAllUI();
  static void DestroyAllActiveUI();
  static void DestroyAllHideUI();

  static UIWindowBase* GetUI(const std::string& UIname);
  template <class T>
  static T* GetUI() {
    return dynamic_cast<T*>(GetUI(engine::SimpleTypeName<T>()));
  }
  static UIWindowBase* GetHideUI(const std::string& UIname);
  template <class T>
  static T* GetHideUI() {
    return dynamic_cast<T*>(GetHideUI(engine::SimpleTypeName<T>()));
  }
  static bool GetIsExits(const UIWindowBase& UI);
  static bool GetIsExitsHide(const UIWindowBase& UI);
  static UIWindowBase& GetUIWindowByEventKey(const std::string& eventKey);
  static UIBase& GetUIBaseByEventKey(const std::string& eventKey);
  static int GetNormalUICount();

  // The open and hidden windows, by name in first-use order.
  static const WindowMap& OpenWindows() { return s_UIs; }
  static const WindowMap& HiddenWindows() { return s_hideUIs; }

  // Back to a fresh process (no manager object, empty lists). For tests.
  static void ResetForTests();

 private:
  static void AddUI(UIWindowBase& ui);
  static void RemoveUI(UIWindowBase& ui);
  static void AddHideUI(UIWindowBase& ui);
  static void RemoveHideUI(UIWindowBase& ui);
  static int GetUIID(const std::string& name);
  static void CloseUIWindowCallBack(UIWindowBase& ui, const UIParams& objs);
  // The status machine's window and fade slots and the memory manager's hidden-window slot.
  static void FillSlots();
  // Destroys every window of the map (events, disposal, back to the pool) and empties it.
  static void DestroyAllOf(WindowMap& map);

  static inline engine::Ref<engine::SceneObject> s_UIManagerGo;
  static inline engine::Ref<UILayerManager> s_UILayerManager;
  static inline engine::Ref<UIAnimManager> s_UIAnimManager;
  static inline engine::Ref<UIStackManager> s_UIStackManager;
  static inline engine::Ref<engine::EventSystem> s_EventSystem;
  static inline WindowMap s_UIs;
  static inline WindowMap s_hideUIs;
  static inline bool isInit = false;

  friend class UIAnimManager;
};

}  // namespace ui
