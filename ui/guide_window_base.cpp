/*
 * Drives the overlay's tip panel and darkening mask, and lends pooled effects and guide pieces to
 * the objects of other windows. Opening the window looks up the mask, tip text and tip panel, and
 * the tip and mask methods quietly do nothing while those references are null. What is placed
 * elsewhere is remembered in two lists of references, so that the clearing methods can find it
 * again wherever it was parented and skip what has since been destroyed.
 */
#include "ui/guide_window_base.h"

#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "resources/scene_object_manager.h"

namespace ui {

void GuideWindowBase::OnOpen() {
  m_mask = &GetImage("mask");
  m_TipText = &GetText("Text_tip");
  m_TipTransfrom = &GetRectTransform("Tips");
  OnOpenUI();
}

void GuideWindowBase::ShowTips(const std::optional<std::string>& content, engine::Vector3 pos) {
  engine::RectTransform* panel = m_TipTransfrom.Get();
  if (!panel) return;
  // Only a missing value hides the panel; an empty string still shows it, with blank text.
  if (!content) {
    panel->Owner().SetActive(false);
    return;
  }
  panel->Owner().SetActive(true);
  if (engine::Text* text = m_TipText.Get()) text->text = *content;
  GetRectTransform("Tips").anchoredPosition3D = pos;
}

void GuideWindowBase::ClearTips() {
  if (engine::RectTransform* panel = m_TipTransfrom.Get()) panel->Owner().SetActive(false);
}

void GuideWindowBase::SetMaskAlpha(float alpha) {
  engine::Image* mask = m_mask.Get();
  if (!mask) return;
  if (alpha == 0) {
    mask->Owner().SetActive(false);
    return;
  }
  // A step with alpha 0 leaves the mask object inactive, so the next non-zero alpha has to switch
  // it on again before the colour can show.
  if (!mask->Owner().ActiveSelf()) mask->Owner().SetActive(true);
  mask->color.a = alpha;
}

engine::SceneObject& GuideWindowBase::UIRoot() {
  if (engine::SceneObject* root = m_uiRoot.Get()) return *root;
  return Owner();
}

engine::SceneObject* GuideWindowBase::CreateEffect(const std::string& effectName) {
  engine::SceneObject* effect = res::SceneObjectManager::CreateSceneObjectByPool(effectName, &Owner());
  // Listed so that ClearEffect can give it back to the pool; a failed creation is not listed.
  if (effect) m_effectList.emplace_back(effect);
  return effect;
}

engine::SceneObject* GuideWindowBase::CreateEffect(const std::string& effectName, UIBase& ui, engine::Vector3 offset,
                                                   bool isFollow) {
  engine::SceneObject* effect = CreateEffect(effectName);
  if (!effect) return nullptr;
  // The offset is set while the effect is a child of `ui`, so it counts from that element. Without
  // isFollow the effect moves under UIRoot afterwards and no longer depends on the element; moving
  // it first would make the offset count from the root.
  effect->GetPlacement().SetParent(&ui.Owner(), false);
  effect->GetPlacement().SetLocalPosition(offset);
  if (!isFollow) effect->GetPlacement().SetParent(&UIRoot(), true);
  return effect;
}

void GuideWindowBase::ClearEffect() {
  // The list is emptied before the first effect is destroyed, so code that runs during the
  // destruction finds no stale entries in m_effectList.
  auto list = std::move(m_effectList);
  m_effectList.clear();
  for (auto& e : list)
    if (engine::SceneObject* o = e.Get()) res::SceneObjectManager::DestroySceneObjectByPool(o, true);
}

void GuideWindowBase::ShowGuideUI(engine::RectTransform& guideUI, engine::SceneObject& aimUI, engine::Vector3 offset,
                                  bool isFollow) {
  // A piece shown twice is listed twice; HideAllGuideUI then just puts it back and hides it a
  // second time.
  m_uiList.emplace_back(&guideUI);
  auto& placement = guideUI.Owner().GetPlacement();
  placement.SetParent(&aimUI, false);
  placement.SetAsFirstSibling();
  // Set after the reparenting, because an anchored position is relative to the parent at that
  // moment.
  guideUI.anchoredPosition3D = offset;
  guideUI.Owner().SetActive(true);
  if (!isFollow) placement.SetParent(&Owner(), true);
}

void GuideWindowBase::ShowGuideUIByObject(const std::string& uiName, UIWindowBase& ui, const std::string& objName,
                                          engine::Vector3 offset, bool isFollow) {
  ShowGuideUI(GetRectTransform(uiName), ui.GetSceneObject(objName), offset, isFollow);
}

void GuideWindowBase::ShowGuideUIByItem(const std::string& uiName, UIWindowBase& ui, const std::string& itemName,
                                        engine::Vector3 offset, bool isFollow) {
  engine::SceneObject* item = ui.GetGuideDynamicCreateItem(itemName);
  if (!item) return;  // the lookup logged what it could not find
  ShowGuideUI(GetRectTransform(uiName), *item, offset, isFollow);
}

void GuideWindowBase::HideGuideUI(const std::string& uiName) {
  engine::RectTransform& piece = GetRectTransform(uiName);
  // The piece keeps its entry in m_uiList, so a later HideAllGuideUI handles it again with the
  // same result.
  piece.Owner().GetPlacement().SetParent(&UIRoot(), true);
  piece.Owner().SetActive(false);
}

void GuideWindowBase::HideAllGuideUI() {
  auto list = std::move(m_uiList);
  m_uiList.clear();
  for (auto& piece : list)
    if (engine::RectTransform* rt = piece.Get()) {
      rt->Owner().GetPlacement().SetParent(&UIRoot(), true);
      rt->Owner().SetActive(false);
    }
}

}  // namespace ui
