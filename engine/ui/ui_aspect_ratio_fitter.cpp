/*
 * Sizes an element so that its width over its height equals a set ratio, by writing to the
 * RectTransform on the same object. Apply reads the parent's rectangle, gets the target size from
 * FittedSize, which touches no state, and turns that size back into a size delta. The setters
 * store their field first and then call Apply, which itself decides whether the mode and ratio
 * allow any change.
 */
#include "engine/ui/ui_aspect_ratio_fitter.h"

#include <cmath>

#include "engine/scene/scene_object.h"

namespace engine {

void AspectRatioFitter::SetAspectRatio(float ratio) {
  aspectRatio = ratio;
  Apply();
}

void AspectRatioFitter::SetAspectMode(AspectMode mode) {
  aspectMode = mode;
  Apply();
}

Vector2 AspectRatioFitter::FittedSize(AspectMode mode, float ratio, Vector2 own, Vector2 parent) {
  switch (mode) {
    case AspectMode::WidthControlsHeight:
      return {own.x, own.x / ratio};
    case AspectMode::HeightControlsWidth:
      return {own.y * ratio, own.y};
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent: {
      // Either the parent's height sets the width, or its width sets the height; fitting takes the one that
      // stays inside, enveloping the one that reaches outside.
      const Vector2 by_height{parent.y * ratio, parent.y};
      const Vector2 by_width{parent.x, parent.x / ratio};
      const bool height_fits = by_height.x <= parent.x;
      // For a 200x100 parent and ratio 1, by_height is 100x100 and fits, so FitInParent returns it
      // and EnvelopeParent returns by_width, 200x200.
      return (mode == AspectMode::FitInParent) == height_fits ? by_height : by_width;
    }
    case AspectMode::None:
      break;
  }
  return own;
}

void AspectRatioFitter::Apply() {
  if (aspectMode == AspectMode::None || !std::isfinite(aspectRatio) || !(aspectRatio > 0)) return;
  auto* rect = Owner().GetComponent<RectTransform>();
  if (!rect) return;
  const Rect parent = rect->ParentRect();
  const Vector2 parent_size{parent.width, parent.height};
  if (aspectMode == AspectMode::FitInParent || aspectMode == AspectMode::EnvelopeParent) {
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->SetAnchoredPosition({0, 0});
    const Vector2 size = FittedSize(aspectMode, aspectRatio, {}, parent_size);
    // With the anchors spanning the whole parent, the delta is the difference from the parent's
    // size: 100x100 in a 200x100 parent gives (-100, 0).
    rect->sizeDelta = {size.x - parent_size.x, size.y - parent_size.y};
    return;
  }
  // The size delta is what the size adds to the anchors' span.
  const Rect own = rect->RectIn(parent);
  const Vector2 size = FittedSize(aspectMode, aspectRatio, {own.width, own.height}, parent_size);
  const Vector2 span{parent.width * (rect->anchorMax.x - rect->anchorMin.x),
                     parent.height * (rect->anchorMax.y - rect->anchorMin.y)};
  // Only the dependent axis is written; the driving one stays as laid out, so repeating Apply
  // gives the same result.
  if (aspectMode == AspectMode::WidthControlsHeight)
    rect->sizeDelta.y = size.y - span.y;
  else
    rect->sizeDelta.x = size.x - span.x;
}

}  // namespace engine
