/*
 * Backs the window manager with three parts: placement of a window under a camera's layer,
 * per-layer stacks of open windows, and the start and finish of window animations. Layer parents
 * are resolved from path strings once and then looked up by window type whenever a window is
 * placed. The stacks hold references that can turn null when a window is gone, so their methods
 * prune such entries before giving a result. An animation start hands the window a completion
 * callback that leads back to the matching end method, which sets the final status before it runs
 * the caller's callback.
 */
#include "ui/ui_manager_parts.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/ui/rect_transform.h"
#include "ui/ui_manager.h"
#include "ui/ui_system_event.h"
#include "ui/ui_window_base.h"

namespace ui {

// ---- layers

engine::SceneObject* UICameraData::LayerParent(UIType type) const {
  const auto i = static_cast<std::size_t>(type);
  // A type outside the six slots gives null, the same answer as a slot whose object was not found.
  return i < m_layerParents.size() ? m_layerParents[i].Get() : nullptr;
}

void UILayerManager::ResolveCameraList() {
  // The order here, in paths below and in m_layerParents must stay the same, since one index k
  // runs through all three.
  static constexpr const char* kMissing[] = {
      "UILayerManager :GameUILayerParent is null! key : ", "UILayerManager :FixedLayerParent is null! key : ",
      "UILayerManager :NormalLayerParent is null! key : ", "UILayerManager :TopbarLayerParent is null! key : ",
      "UILayerManager :m_UpperParent is null! key : ",     "UILayerManager :popUpLayerParent is null! key : "};
  auto find = [this](const std::string& path) -> engine::SceneObject* {
    return path.empty() ? nullptr : GetPlacement().Find(path);
  };
  for (std::size_t i = 0; i < UICameraList.size(); ++i) {
    UICameraData& d = UICameraList[i];
    const std::string where = d.m_key + " index : " + std::to_string(i);
    // Only empty references are looked up, so a repeated call keeps what is already resolved and
    // retries the rest. Missing objects are logged, not thrown, and the loop goes on to the next
    // entry.
    if (!d.m_root) d.m_root = find(d.m_rootPath);
    if (!d.m_camera)
      if (engine::SceneObject* o = find(d.m_cameraPath)) d.m_camera = o->GetComponent<engine::Camera>();
    const std::string* paths[] = {&d.m_GameUILayerParentPath, &d.m_FixedLayerParentPath,
                                  &d.m_NormalLayerParentPath, &d.m_TopbarLayerParentPath,
                                  &d.m_UpperParentPath,       &d.m_PopUpLayerParentPath};
    for (std::size_t k = 0; k < d.m_layerParents.size(); ++k)
      if (!d.m_layerParents[k]) d.m_layerParents[k] = find(*paths[k]);
    if (!d.m_root) engine::Debug::LogError("UILayerManager :Root is null!  key : " + where);
    if (!d.m_camera) engine::Debug::LogError("UILayerManager :Camera is null!  key : " + where);
    for (std::size_t k = 0; k < d.m_layerParents.size(); ++k)
      if (!d.m_layerParents[k]) engine::Debug::LogError(kMissing[k] + where);
  }
}

UICameraData& UILayerManager::GetUICameraDataByKey(const std::string& key) {
  if (key.empty()) {
    if (UICameraList.empty()) throw engine::Exception("UICameraList is null ! " + key);
    return UICameraList.front();
  }
  for (auto& d : UICameraList)
    if (d.m_key == key) return d;
  throw engine::Exception("Dont Find UILayerData by " + key);
}

void UILayerManager::SetLayer(UIWindowBase& ui, const std::string& cameraKey) {
  GetUICameraDataByKey(cameraKey);  // an unknown key fails here, before anything moves
  // The key falls back in two steps: the argument, then the window's own key, and if both are
  // empty the first entry.
  UICameraData& data = GetUICameraDataByKey(cameraKey.empty() ? ui.cameraKey : cameraKey);
  const auto type = static_cast<std::int32_t>(ui.m_UIType);
  // Without a parent for the layer the window stays where it is, but the layout below still
  // applies.
  if (type >= 0 && type <= 5)
    if (engine::SceneObject* parent = data.LayerParent(ui.m_UIType)) ui.GetPlacement().SetParent(parent, true);
  auto& placement = ui.GetPlacement();
  placement.SetLocalScale({1, 1, 1});
  auto* rect = ui.Owner().GetComponent<engine::RectTransform>();
  if (rect) rect->sizeDelta = {0, 0};
  if (ui.m_UIType != UIType::GameUI) {
    if (rect) {
      // With anchors at opposite corners the size is relative to the parent, so a zero sizeDelta
      // fills the layer exactly.
      rect->anchorMin = {0, 0};
      rect->anchorMax = {1, 1};
      rect->sizeDelta = {0, 0};
      rect->anchoredPosition3D = {0, 0, ui.m_PosZ};
    }
    placement.SetLocalPosition({0, 0, ui.m_PosZ});
    placement.SetAsLastSibling();
  } else {
    const auto p = placement.LocalPosition();
    placement.SetLocalPosition({p.x, p.y, 0});
  }
}

// ---- stacks

std::vector<engine::Ref<UIWindowBase>>* UIStackManager::StackOf(UIType uiType) {
  switch (uiType) {
    case UIType::Fixed: return &m_fixedStack;
    case UIType::Normal: return &m_normalStack;
    case UIType::TopBar: return &m_topBarStack;
    case UIType::PopUp: return &m_popupStack;
    // GameUI and Upper have no stack: opening and closing ignore them, Count gives 0 and GetLastUI
    // throws.
    default: return nullptr;
  }
}

void UIStackManager::OnUIOpen(UIWindowBase& ui) {
  if (auto* stack = StackOf(ui.m_UIType)) stack->emplace_back(&ui);
}

void UIStackManager::OnUIClose(UIWindowBase& ui) {
  auto* stack = StackOf(ui.m_UIType);
  if (!stack) return;
  // The most recent entry of that window; entries of windows that are gone go too.
  for (std::size_t i = stack->size(); i-- > 0;) {
    // Searching from the back matters when a window was pushed twice: closing A in [A, B, A]
    // leaves [A, B].
    if ((*stack)[i].Get() == &ui) {
      stack->erase(stack->begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  std::erase_if(*stack, [](const auto& r) { return !r; });
}

UIWindowBase* UIStackManager::GetLastUI(UIType uiType) {
  auto* stack = StackOf(uiType);
  if (!stack) throw engine::Exception("CloseLastUIWindow does not support GameUI");
  // Pruning first ensures that back() is a live window and not a null entry.
  std::erase_if(*stack, [](const auto& r) { return !r; });
  return stack->empty() ? nullptr : stack->back().Get();
}

void UIStackManager::CloseLastUIWindow(UIType uiType) {
  if (UIWindowBase* w = GetLastUI(uiType)) UIManager::CloseUIWindow(*w, true, {}, {});
}

std::size_t UIStackManager::Count(UIType uiType) {
  auto* stack = StackOf(uiType);
  if (!stack) return 0;
  std::erase_if(*stack, [](const auto& r) { return !r; });
  return stack->size();
}

// ---- animations

namespace {
// The end method is a template argument, so one helper serves both enter and exit.
template <auto End>
UIAnimCallBack Completion(UIAnimManager* manager) {
  UIAnimCallBack done;
  done.Add<End>(manager, manager->Life());
  return done;
}

// An exception from a caller's callback is logged and stops here, so it can't escape into the
// animation code that raised the completion.
void RunGuarded(const UICallBack& chain, UIWindowBase& ui, const UIParams& objs) {
  if (chain.Empty()) return;
  try {
    chain.Raise(ui, objs);
  } catch (...) {
    engine::Debug::LogError(engine::ExceptionText(std::current_exception()));
  }
}
}  // namespace

void UIAnimManager::StartEnterAnim(UIWindowBase& ui, const UICallBack& callBack, const UIParams& objs) {
  UISystemEvent::Dispatch(&ui, UIEvent::OnStartEnterAnim, {});
  // The caller's callback is not run here; it travels with the completion through the window's
  // animation to EndEnterAnim.
  StartRoutine(ui.EnterAnim(Completion<&UIAnimManager::EndEnterAnim>(this), callBack, objs));
}

void UIAnimManager::EndEnterAnim(UIWindowBase& ui, const UICallBack& callBack, const UIParams& objs) {
  UISystemEvent::Dispatch(&ui, UIEvent::OnCompleteEnterAnim, {});
  ui.OnCompleteEnterAnim();
  // Set after the window's own hook but before the callback, which therefore already sees the
  // window as Open.
  ui.windowStatus = WindowStatus::Open;
  RunGuarded(callBack, ui, objs);
}

void UIAnimManager::StartExitAnim(UIWindowBase& ui, const UICallBack& callBack, const UIParams& objs) {
  UISystemEvent::Dispatch(&ui, UIEvent::OnStartExitAnim, {});
  StartRoutine(ui.ExitAnim(Completion<&UIAnimManager::EndExitAnim>(this), callBack, objs));
}

void UIAnimManager::EndExitAnim(UIWindowBase& ui, const UICallBack& callBack, const UIParams& objs) {
  UISystemEvent::Dispatch(&ui, UIEvent::OnCompleteExitAnim, {});
  ui.OnCompleteExitAnim();
  // As with entering, the status changes first, so code in the callback finds the window at Close.
  ui.windowStatus = WindowStatus::Close;
  RunGuarded(callBack, ui, objs);
}

}  // namespace ui
