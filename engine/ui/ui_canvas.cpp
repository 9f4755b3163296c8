#include "engine/ui/ui_canvas.h"

#include "engine/scene/scene_object.h"

namespace engine {

Rect Canvas::ScreenRect() const {
  // A nested canvas lays out inside the element it sits on, like any other element.
  if (!IsRootCanvas())
    if (const auto* rect = Owner().GetComponent<RectTransform>()) {
      if (SceneObject* parent = Owner().GetPlacement().Parent())
        if (const auto* parent_rect = parent->GetComponent<RectTransform>())
          return rect->RectIn(parent_rect->WorldRect());
    }
  return {0, 0, screenSize.x, screenSize.y};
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

}  // namespace engine
