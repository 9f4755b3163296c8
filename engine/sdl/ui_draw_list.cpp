/*
 * Flattens the canvases of a world into draw items in painting order. A first pass over the
 * hierarchy lists the canvases that are drawn on their own turn, these are sorted, and a Walker
 * then descends from each one. On the way down it carries the unscaled layout rectangle, the
 * accumulated scaling and the clip rectangle, and emits an item for each graphic it recognises.
 * The items hold raw pointers into the scene.
 */
#include "engine/sdl/ui_draw_list.h"

#include <algorithm>
#include <typeinfo>

#include "engine/scene/scene_object.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_graphic.h"
#include "engine/scene/world.h"

namespace engine::sdl {
namespace {

// Screen = layout * scale + offset, per axis: what the scales of an element and its ancestors make of the
// layout rectangles below them.
struct Scaling {
  // The identity by default, which is how each listed canvas starts.
  Vector2 scale{1, 1};
  Vector2 offset{0, 0};

  Rect Apply(const Rect& r) const {
    return {r.x * scale.x + offset.x, r.y * scale.y + offset.y, r.width * scale.x, r.height * scale.y};
  }
  // This scaling followed by `s` about the layout point `pivot`.
  Scaling Then(Vector2 s, Vector2 pivot) const {
    // p' = pivot + s * (p - pivot), then the outer scaling.
    return {{scale.x * s.x, scale.y * s.y},
            {scale.x * pivot.x * (1 - s.x) + offset.x, scale.y * pivot.y * (1 - s.y) + offset.y}};
  }
};

// Appends to a list owned by the caller; everything else it needs travels as arguments, so
// siblings cannot affect one another.
struct Walker {
  std::vector<UiDrawItem>& out;

  void Element(const SceneObject& object, const Rect& parent_rect, Scaling scaling, Rect clip, bool is_root) {
    // Returning here drops the whole subtree, not just this object.
    if (!object.ActiveInHierarchy()) return;
    const Canvas* own_canvas = nullptr;
    const RectTransform* rect_tf = nullptr;
    bool mask = false;
    for (const auto& c : object.Components()) {
      if (!own_canvas)
        if (auto* cv = dynamic_cast<const Canvas*>(c.get()); cv && cv->IsActiveAndEnabled()) own_canvas = cv;
      if (!rect_tf) rect_tf = dynamic_cast<const RectTransform*>(c.get());
      if (dynamic_cast<const Mask*>(c.get()) && c->IsActiveAndEnabled()) mask = true;
    }
    // A nested canvas with its own place in the stack is drawn on its own turn.
    if (!is_root && own_canvas && own_canvas->overrideSorting) return;

    // An object below the canvas without a RectTransform passes its parent's rectangle on to its
    // children unchanged.
    Rect layout = parent_rect;
    if (is_root && own_canvas)
      layout = own_canvas->ScreenRect();
    else if (!is_root && rect_tf)
      layout = rect_tf->RectIn(parent_rect);

    const Vector3 s3 = object.GetPlacement().LocalScale();
    // The canvas's own scale is not applied. For a layout from x 100, 200 wide, with pivot 0.5, a
    // scale of 0.5 gives an offset of 100, so it lands at x 150, 100 wide, still centred on 200.
    if (!is_root && rect_tf && (s3.x != 1 || s3.y != 1)) {
      const Vector2 pivot{layout.x + layout.width * rect_tf->pivot.x, layout.y + layout.height * rect_tf->pivot.y};
      scaling = scaling.Then({s3.x, s3.y}, pivot);
    }
    const Rect on_screen = scaling.Apply(layout);
    // Nested masks can only narrow the clip. The mask's own graphics get the narrowed clip as
    // well.
    if (mask) clip = Intersect(clip, on_screen);

    if (rect_tf || is_root) {
      for (const auto& c : object.Components()) {
        const auto* g = dynamic_cast<const Graphic*>(c.get());
        if (!g || !g->IsActiveAndEnabled()) continue;
        UiDrawItem item;
        // The exact type is compared so that a plain Graphic is drawn as an image, while an
        // unknown class derived from it is skipped.
        const std::type_info& t = typeid(*g);
        if (dynamic_cast<const Text*>(g))
          item.kind = UiItemKind::Text;
        else if (dynamic_cast<const RawImage*>(g))
          item.kind = UiItemKind::RawImage;
        else if (dynamic_cast<const Image*>(g) || t == typeid(Graphic))
          item.kind = UiItemKind::Image;
        else
          continue;  // a graphic of a kind this renderer does not know
        // Hides the mask's own picture; the clip computed above still reaches the children.
        const auto* m = object.GetComponent<Mask>();
        if (m && m->IsActiveAndEnabled() && !m->showMaskGraphic) continue;
        item.rect = on_screen;
        item.scale = scaling.scale;
        item.clip = clip;
        item.graphic = g;
        out.push_back(item);
      }
    }
    // Children get the unscaled layout, because the scaling is passed beside it and would
    // otherwise count twice. Descending after the object's own items puts parents behind children.
    for (const SceneObject* child : object.GetPlacement().Children()) Element(*child, layout, scaling, clip, false);
  }
};

// The order field is the position in which the hierarchy walk found the canvas, used to settle
// ties.
struct CanvasEntry {
  const Canvas* canvas;
  int order;
};

void FindCanvases(const SceneObject& object, bool inside_canvas, std::vector<CanvasEntry>& out) {
  if (!object.ActiveInHierarchy()) return;
  const Canvas* canvas = nullptr;
  for (const auto& c : object.Components())
    if (auto* cv = dynamic_cast<const Canvas*>(c.get()); cv && cv->IsActiveAndEnabled()) {
      canvas = cv;
      break;
    }
  // Must agree with the early return in Walker::Element: a nested canvas listed here but not
  // skipped there would be drawn twice, and the reverse would lose it.
  if (canvas && (!inside_canvas || canvas->overrideSorting))
    out.push_back({canvas, static_cast<int>(out.size())});
  for (const SceneObject* child : object.GetPlacement().Children())
    FindCanvases(*child, inside_canvas || canvas != nullptr, out);
}

}  // namespace

Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  // Rectangles that just touch count as not meeting. As an example of overlap, {0, 0, 100, 100}
  // and {60, 80, 100, 100} give {60, 80, 40, 20}.
  if (x1 <= x0 || y1 <= y0) return {a.x, a.y, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

void CollectUiDrawList(const World& world, const Rect& screen, std::vector<UiDrawItem>& out) {
  out.clear();
  std::vector<CanvasEntry> canvases;
  for (const SceneObject* root : world.RootObjects()) FindCanvases(*root, false, canvases);
  std::sort(canvases.begin(), canvases.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
    if (a.canvas->sortingLayer != b.canvas->sortingLayer) return a.canvas->sortingLayer < b.canvas->sortingLayer;
    if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
    // std::sort does not keep equal elements in order, so hierarchy order has to be compared
    // explicitly.
    return a.order < b.order;
  });
  Walker walker{out};
  // The empty parent rectangle is not used, since each listed canvas supplies its own screen
  // rectangle. A nested canvas that overrides sorting also starts with the full screen as its
  // clip, free of the masks and scales of its ancestors.
  for (const CanvasEntry& e : canvases) walker.Element(e.canvas->Owner(), Rect{}, Scaling{}, screen, true);
}

}  // namespace engine::sdl
