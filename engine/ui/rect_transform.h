#pragma once
// RectTransform: the rectangle of a UI element, relative to its parent's rectangle: anchors (a fraction of
// the parent's size for each corner), pivot, size delta (the size beyond what the anchors span) and the
// anchored position (the pivot's offset from the anchors' reference point). Plain state; the UI toolkit lays
// out and hit-tests with it. Screen space: origin bottom-left, y up, in pixels.

#include <boost/describe/class.hpp>

#include "engine/scene/component.h"
#include "engine/math/math.h"

namespace engine {

// An axis-aligned rectangle: x, y is its bottom-left corner.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;

  Vector2 Min() const { return {x, y}; }
  Vector2 Max() const { return {x + width, y + height}; }
  Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges included on the low side, excluded on the high side, so that two abutting rectangles never both
  // claim a point.
  bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};
BOOST_DESCRIBE_STRUCT(Rect, (), (x, y, width, height))

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 sizeDelta{100, 100};
  Vector3 anchoredPosition3D{};

  Vector2 AnchoredPosition() const { return {anchoredPosition3D.x, anchoredPosition3D.y}; }
  void SetAnchoredPosition(Vector2 p) { anchoredPosition3D = {p.x, p.y, anchoredPosition3D.z}; }

  // This element's rectangle inside a parent rectangle (the layout rule, without looking at the hierarchy).
  Rect RectIn(const Rect& parent) const;
  // This element's rectangle on the screen: inside its parent element's, or, for the root of a canvas (or an
  // element without a UI parent), inside the canvas's screen.
  Rect WorldRect() const;
  // The rectangle this element lays out in: its parent element's, else its canvas's screen (or the default
  // screen outside every canvas).
  Rect ParentRect() const;
  // The size this element has inside its current parent.
  Vector2 Size() const {
    Rect r = WorldRect();
    return {r.width, r.height};
  }

  BOOST_DESCRIBE_CLASS(RectTransform, (Component), (anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition3D), (),
                       ())
};

}  // namespace engine
