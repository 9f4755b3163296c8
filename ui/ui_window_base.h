#pragma once
// UIWindowBase: the base of every window. Adds to UIBase the window's layer, camera key, depth and status, the
// life-cycle hooks the window manager calls, default enter and exit animations that end at once, and refresh
// on global events.
//
// Hooks the window manager calls (UIManager): OnOpen, OnClose, OnHide, OnShow, OnRefresh, EnterAnim,
// OnCompleteEnterAnim, ExitAnim, OnCompleteExitAnim, Show, Hide. An overriding animation tweens first and calls
// `animComplete(window, callBack, objs)` at its end; the manager then finishes the open or close.
//
// A window closes its input and event-bus listeners at every close, so a window binds them again in each OnOpen.

#include <boost/describe/class.hpp>
#include <functional>
#include <string>
#include <vector>

#include "core/events/global_event.h"
#include "core/app/status_window.h"
#include "engine/scene/routine.h"
#include "engine/reflect/type_info.h"
#include "ui/ui_base.h"
#include "ui/ui_event.h"

namespace ui {

class UIWindowBase : public UIBase, public core::IStatusWindow {
 public:
  // Designer data.
  std::string cameraKey;  // the UI camera entry; empty means the first
  UIType m_UIType = UIType::GameUI;
  float m_PosZ = 0;       // z placement inside its layer
  // Set by the window manager only.
  WindowStatus windowStatus = WindowStatus::Create;
  engine::Ref<engine::SceneObject> m_bgMask;
  engine::Ref<engine::SceneObject> m_uiRoot;

  // Names the window by its object (no parent key) and initialises its tree of listed children.
  void InitWindow(int id);
  void RecursionInitUI(UIBase* parentUI, UIBase& uiBase, int id, std::vector<UILifeCycleInterface*>& UIList);

  // Dispatches OnRefresh, then the OnRefresh hook.
  void Refresh(core::EventArgs args = {});
  // Refreshes this window whenever the key is raised on the global event bus, until the next close.
  template <class E>
    requires std::is_enum_v<E>
  void AddEventListener(E key) {
    const core::EnumKey id{&engine::TypeOf<E>(), static_cast<std::int64_t>(key)};
    for (const auto& e : m_EventNames)
      if (e.key == id) return;
    core::GlobalEvent::AddEvent(key, RefreshHandle());
    m_EventNames.push_back({id, [this, key] { core::GlobalEvent::RemoveEvent(key, RefreshHandle()); }});
  }
  using UIBase::AddEventListener;
  void RemoveAllListener() override;

  virtual void OnOpen() {}
  virtual void OnClose() {}
  virtual void OnHide() {}
  virtual void OnShow() {}
  virtual void OnRefresh() {}
  virtual engine::Routine EnterAnim(UIAnimCallBack animComplete, UICallBack callBack, UIParams objs);
  virtual void OnCompleteEnterAnim() {}
  virtual engine::Routine ExitAnim(UIAnimCallBack animComplete, UICallBack callBack, UIParams objs);
  virtual void OnCompleteExitAnim() {}
  virtual void Show();
  virtual void Hide();

  // What the status machine reads of a window.
  const std::string& WindowName() const override { return Owner().Name(); }
  UIType WindowLayer() const override { return m_UIType; }
  WindowStatus GetWindowStatus() const override { return windowStatus; }
  int WindowSiblingIndex() const override;
  engine::LifeToken WindowLife() const override { return Life(); }
  std::string ToString() const override;

  std::size_t RefreshKeyCount() const { return m_EventNames.size(); }

  BOOST_DESCRIBE_CLASS(UIWindowBase, (UIBase), (cameraKey, m_UIType, m_PosZ), (), ())

 private:
  struct RefreshKey {
    core::EnumKey key;
    std::function<void()> remove;
  };
  void OnRefreshEvent(core::EventArgs args) { Refresh(args); }
  core::EventHandle RefreshHandle() { return core::Handler<&UIWindowBase::OnRefreshEvent>(this); }

  std::vector<RefreshKey> m_EventNames;
};

}  // namespace ui
