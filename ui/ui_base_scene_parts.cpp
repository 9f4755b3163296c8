// UIBase: the non-UI parts of named children (2D sprites and 3D texts) and the designer's tidy-up of the list.

#include <algorithm>
#include <set>

#include "ui/ui_base.h"

namespace ui {

std::shared_ptr<engine::Sprite> UIBase::GetSprite(const std::string& name) {
  // A sprite is looked up once per name and then served from m_Sprites, so a later change of the
  // renderer's spriteAsset does not show here while the entry exists.
  if (auto it = m_Sprites.find(name); it != m_Sprites.end()) return it->second;
  auto* renderer = GetSceneObject(name).GetComponent<engine::SpriteRenderer>();
  if (!renderer || !renderer->spriteAsset) ThrowMissing("GetSprite", name);
  m_Sprites[name] = renderer->spriteAsset;
  return renderer->spriteAsset;
}

engine::TextMesh& UIBase::GetTextMesh(const std::string& name) {
  return GetChildComponent<engine::TextMesh>(name, "GetTextMesh");
}

void UIBase::SetMeshText(const std::string& id, const std::string& text) { GetTextMesh(id).text = text; }

void UIBase::ClearObject() {
  std::vector<engine::Ref<engine::SceneObject>> kept;
  std::set<const engine::SceneObject*> seen;
  // Keeps the first entry of each living object and drops empty and repeated ones.
  for (const auto& entry : ObjectList())
    if (engine::SceneObject* o = entry.Get(); o && seen.insert(o).second) kept.emplace_back(o);
  // The names can be read unchecked because only living objects were kept; equal names stay in
  // their list order.
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a->Name() < b->Name(); });
  m_objectList = std::move(kept);
}

}  // namespace ui
