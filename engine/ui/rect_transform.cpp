#include "engine/ui/rect_transform.h"

#include "engine/scene/scene_object.h"
#include "engine/ui/ui_canvas.h"

namespace engine {

Rect RectTransform::RectIn(const Rect& parent) const {
  // The anchors span a part of the parent; the size delta widens it; the pivot sits at the anchored position
  // measured from the point of the anchor span that the pivot names.
  const Vector2 lo{parent.x + parent.width * anchorMin.x, parent.y + parent.height * anchorMin.y};
  const Vector2 hi{parent.x + parent.width * anchorMax.x, parent.y + parent.height * anchorMax.y};
  const Vector2 size{hi.x - lo.x + sizeDelta.x, hi.y - lo.y + sizeDelta.y};
  const Vector2 pivot_at{lo.x + (hi.x - lo.x) * pivot.x + anchoredPosition3D.x,
                         lo.y + (hi.y - lo.y) * pivot.y + anchoredPosition3D.y};
  return {pivot_at.x - size.x * pivot.x, pivot_at.y - size.y * pivot.y, size.x, size.y};
}

Rect RectTransform::WorldRect() const {
  const SceneObject& self = Owner();
  // The root of a canvas covers the canvas's screen whatever its own numbers say.
  if (const Canvas* canvas = self.GetComponent<Canvas>(); canvas && canvas->IsRootCanvas()) return canvas->ScreenRect();
  return RectIn(ParentRect());
}

Rect RectTransform::ParentRect() const {
  const SceneObject& self = Owner();
  if (SceneObject* parent = self.GetPlacement().Parent())
    if (const auto* parent_rect = parent->GetComponent<RectTransform>()) return parent_rect->WorldRect();
  if (const Canvas* canvas = Canvas::Of(self)) return canvas->ScreenRect();
  return Canvas::DefaultScreenRect();
}

}  // namespace engine
