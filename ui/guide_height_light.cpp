/*
 * Raises an object by giving its canvas a sorting order and layer of its own, and later undoes
 * that. The raise waits for OnFrame, which uses RunGuide as a one-shot flag. What must be undone
 * is kept in status, and raised_ keeps a second raise from overwriting it.
 */
#include "ui/guide_height_light.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_canvas.h"
#include "ui/ui_seams.h"

namespace ui {

void GuideHeightLightComponent::OnFrame() {
  if (!RunGuide) return;
  RunGuide = false;
  SetHeightLight();
}

void GuideHeightLightComponent::SetHeightLight() {
  engine::SceneObject& o = Owner();
  if (raised_) return;  // raised once; the stored settings are the ones from before
  auto* canvas = o.GetComponent<engine::Canvas>();
  // Noted before anything is added, so that ClearGuide destroys only parts created here and leaves
  // the object's own canvas and raycaster alone.
  status.isCreateCanvas = canvas == nullptr;
  if (!canvas) canvas = &o.AddComponent<engine::Canvas>();
  status.isCreateGraphic = o.GetComponent<engine::GraphicRaycaster>() == nullptr;
  if (status.isCreateGraphic) o.AddComponent<engine::GraphicRaycaster>();
  status.OldOverrideSorting = canvas->overrideSorting;
  status.OldSortingOrder = canvas->sortingOrder;
  status.oldSortingLayerName = canvas->SortingLayerName();
  canvas->overrideSorting = true;
  canvas->sortingOrder = order;
  canvas->SetSortingLayerName(kSortingLayer);
  raised_ = true;
}

void GuideHeightLightComponent::ClearGuide() {
  // Also cancels a raise that is still waiting for its frame.
  RunGuide = false;
  if (!raised_) return;
  raised_ = false;
  engine::SceneObject& o = Owner();
  engine::World& world = o.GetWorld();
  if (status.isCreateGraphic)
    if (auto* r = o.GetComponent<engine::GraphicRaycaster>()) world.Destroy(*r);
  if (auto* canvas = o.GetComponent<engine::Canvas>()) {
    // The sorting goes back at once either way: an added canvas leaves only at the end of the frame.
    canvas->overrideSorting = status.OldOverrideSorting;
    canvas->sortingOrder = status.OldSortingOrder;
    canvas->SetSortingLayerName(status.oldSortingLayerName);
    if (status.isCreateCanvas) {
      // Here status holds the new canvas's own initial values, so the override is switched off
      // explicitly.
      canvas->overrideSorting = false;
      world.Destroy(*canvas);
    }
  }
}

void RegisterGuideHighlightSlots() {
  UISeams::add_guide_highlight = [](engine::SceneObject& object, int order) -> engine::Component* {
    auto& h = object.AddComponent<GuideHeightLightComponent>();
    // Setting the order after AddComponent is in time even if OnEnabled has run, because the raise
    // waits for OnFrame.
    h.order = order;
    return &h;
  };
  UISeams::clear_guide_highlight = [](engine::Component& highlight) {
    if (auto* h = dynamic_cast<GuideHeightLightComponent*>(&highlight)) h->ClearGuide();
  };
}

}  // namespace ui
