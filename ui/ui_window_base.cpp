/*
 * Gives windows their shared behaviour: initialising the tree of listed children, refreshing,
 * dropping listeners, showing and hiding. InitWindow initialises the window itself, then walks the
 * object lists downwards and registers each life-cycle component with the element that lists it.
 * The default animations only report completion, so opening and closing can go on without a tween.
 */
#include "ui/ui_window_base.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/reflect/type_name.h"
#include "ui/ui_system_event.h"

namespace ui {

void UIWindowBase::InitWindow(int id) {
  Init(std::nullopt, id);
  std::vector<UILifeCycleInterface*> seen;
  RecursionInitUI(nullptr, *this, id, seen);
}

// `UIList` is shared by the whole walk: a component listed twice is registered only at its first
// place, and a cycle of references ends there instead of recursing forever.
void UIWindowBase::RecursionInitUI(UIBase* parentUI, UIBase& uiBase, int id,
                                   std::vector<UILifeCycleInterface*>& UIList) {
  (void)parentUI;
  (void)id;
  const auto& list = uiBase.ObjectList();
  for (std::size_t i = 0; i < list.size(); ++i) {
    engine::SceneObject* o = list[i].Get();
    if (!o) {
      engine::Debug::LogWarning("InitWindow objectList[" + std::to_string(i) + "] is null !: " + uiBase.UIEventKey());
      continue;
    }
    auto* comp = o->GetComponent<UILifeCycleInterface>();
    if (!comp) continue;
    if (std::find(UIList.begin(), UIList.end(), comp) != UIList.end()) {
      engine::Debug::LogError("InitWindow 重复的引用 " + uiBase.UIEventKey() + " " + o->Name());
      continue;
    }
    uiBase.AddLifeCycleComponent(*comp);
    UIList.push_back(comp);
    if (auto* child = o->GetComponent<UIBase>()) RecursionInitUI(&uiBase, *child, static_cast<int>(i), UIList);
  }
}

// Dispatch catches what registered callbacks throw, so the window's own hook still runs after
// them.
void UIWindowBase::Refresh(core::EventArgs) {
  UISystemEvent::Dispatch(this, UIEvent::OnRefresh, {});
  OnRefresh();
}

void UIWindowBase::RemoveAllListener() {
  UIBase::RemoveAllListener();
  // Emptying the list matters beyond this call: AddEventListener skips keys it still holds, so a
  // leftover key would not be bound again at the next open.
  auto keys = std::move(m_EventNames);
  m_EventNames.clear();
  for (const auto& k : keys) k.remove();
}

// The parameters are taken by value so that the coroutine owns them, which an override that
// suspends during its tween relies on.
engine::Routine UIWindowBase::EnterAnim(UIAnimCallBack animComplete, UICallBack callBack, UIParams objs) {
  animComplete.Raise(*this, callBack, objs);
  co_return;
}

engine::Routine UIWindowBase::ExitAnim(UIAnimCallBack animComplete, UICallBack callBack, UIParams objs) {
  animComplete.Raise(*this, callBack, objs);
  co_return;
}

void UIWindowBase::Show() { Owner().SetActive(true); }
void UIWindowBase::Hide() { Owner().SetActive(false); }

int UIWindowBase::WindowSiblingIndex() const { return GetPlacement().SiblingIndex(); }

std::string UIWindowBase::ToString() const {
  return Owner().Name() + " (" + std::string(engine::SimpleNameOf(engine::DemangledName(typeid(*this)))) + ")";
}

}  // namespace ui
