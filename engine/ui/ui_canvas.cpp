/*
 * Works out the rectangle a canvas covers, whether other canvases enclose it, and how sorting
 * layer names map to numbers. Enclosing canvases are found by walking up the parents on each call,
 * with nothing cached, so a change of parent shows in the next answer.
 */
#include "engine/ui/ui_canvas.h"

#include <iterator>

#include "engine/base/application.h"
#include "engine/scene/scene_object.h"

namespace engine {

Rect Canvas::ScreenRect() const {
  // A nested canvas lays out inside the element it sits on, like any other element.
  if (!IsRootCanvas())
    if (const auto* rect = Owner().GetComponent<RectTransform>()) {
      // Calling rect->WorldRect() here could recurse forever: without a parent rectangle,
      // ParentRect asks the nearest canvas, this one, for its ScreenRect again. Such a canvas
      // falls through to the screen sizes below.
      if (SceneObject* parent = Owner().GetPlacement().Parent())
        if (const auto* parent_rect = parent->GetComponent<RectTransform>())
          return rect->RectIn(parent_rect->WorldRect());
    }
  // Both sides must be positive; 800x0 counts as unset.
  if (screenSize.x > 0 && screenSize.y > 0) return {0, 0, screenSize.x, screenSize.y};
  return DefaultScreenRect();
}

Rect Canvas::DefaultScreenRect() {
  return {0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

bool Canvas::IsRootCanvas() const {
  for (SceneObject* p = Owner().GetPlacement().Parent(); p; p = p->GetPlacement().Parent())
    if (p->GetComponent<Canvas>()) return false;
  return true;
}

const Canvas* Canvas::Of(const SceneObject& object) {
  for (const SceneObject* p = &object; p; p = p->GetPlacement().Parent())
    if (const auto* c = p->GetComponent<Canvas>()) return c;
  return nullptr;
}

std::string Canvas::SortingLayerName() const { return std::string(SortingLayer::ValueToName(sortingLayer)); }

void Canvas::SetSortingLayerName(std::string_view name) { sortingLayer = SortingLayer::NameToValue(name); }

int SortingLayer::NameToValue(std::string_view name) {
  for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i)
    if (kNames[i] == name) return i;
  return 0;
}

std::string_view SortingLayer::ValueToName(int value) {
  if (value < 0 || value >= static_cast<int>(std::size(kNames))) return kNames[0];
  return kNames[value];
}

}  // namespace engine
