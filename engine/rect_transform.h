#pragma once
// RectTransform: the rectangle of a UI element, relative to its parent's rectangle: anchors (a fraction of
// the parent's size for each corner), pivot, size delta (the size beyond what the anchors span) and the
// anchored position (the pivot's offset from the anchors' reference point). Plain state; the UI toolkit lays
// out and hit-tests with it.

#include <boost/describe/class.hpp>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 sizeDelta{100, 100};
  Vector3 anchoredPosition3D{};

  Vector2 AnchoredPosition() const { return {anchoredPosition3D.x, anchoredPosition3D.y}; }
  void SetAnchoredPosition(Vector2 p) { anchoredPosition3D = {p.x, p.y, anchoredPosition3D.z}; }

  BOOST_DESCRIBE_CLASS(RectTransform, (Component), (anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition3D), (),
                       ())
};

}  // namespace engine
