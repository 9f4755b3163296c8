#pragma once
// The UI as a list of things to draw, back to front, in screen pixels: plain data made from the canvases of
// the world each frame, before any GL call, so that the drawing order can be checked without a display.
//
// Order: canvases by sorting layer, then sorting order, then hierarchy order, lowest first (the reverse of the
// event system's front-first hit order); inside a canvas, parents before children and earlier siblings first.
// A nested canvas that overrides the sorting is drawn on its own turn. Inactive objects and switched-off
// graphics are left out; a mask clips its children to its rectangle; an element's local scale scales it and
// its children about its pivot.

#include <cstdint>
#include <vector>

#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"

namespace engine {
class Graphic;
class World;
}  // namespace engine

namespace engine::sdl {

enum class UiItemKind : std::uint8_t { Image, RawImage, Text };

struct UiDrawItem {
  UiItemKind kind = UiItemKind::Image;
  Rect rect;                     // where it lands on the screen, scale applied
  Vector2 scale{1, 1};           // the combined scale (text sizes follow it)
  Rect clip;                     // the part of the screen it may touch
  const Graphic* graphic = nullptr;  // valid for the frame the list was made in
};

// Fills `out` (cleared first) with the world's UI; `screen` is the rectangle that clips unmasked elements.
void CollectUiDrawList(const World& world, const Rect& screen, std::vector<UiDrawItem>& out);

// The overlap of two rectangles; an empty rectangle (zero size) at `a`'s corner when they do not meet.
Rect Intersect(const Rect& a, const Rect& b);

}  // namespace engine::sdl
