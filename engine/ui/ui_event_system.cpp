/*
 * Turns pointer samples into calls on the UI components under the pointer. Process finds the
 * frontmost object at the point by collecting the canvases, sorting them front first and walking
 * each one's tree, then searches from that object up through its parents for a component that
 * handles the event. State kept per pointer id ties samples together, so a drag and a release go
 * to the components chosen at the press. Samples do not nest, and a reset requested by a handler
 * waits until the current sample is finished.
 */
#include "engine/ui/ui_event_system.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>

#include "engine/scene/scene_object.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_graphic.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

// Process repeats this check just before each call, because an earlier handler may have switched
// the component off since it was chosen.
PointerHandler* AsHandler(Component* c, PointerEvent event) {
  if (!c || !c->IsActiveAndEnabled()) return nullptr;
  auto* h = dynamic_cast<PointerHandler*>(c);
  return h && (h->HandledPointerEvents() & event) ? h : nullptr;
}

}  // namespace

// The nearest object wins, so a hit on a label inside a button reaches the button. Within one
// object the first matching component is taken.
Component* EventSystem::FindHandler(SceneObject* object, PointerEvent event) {
  for (SceneObject* o = object; o; o = o->GetPlacement().Parent())
    for (const auto& c : o->Components())
      if (AsHandler(c.get(), event)) return c.get();
  return nullptr;
}

namespace {

// The UI parts of one object, found in one pass over its components. The toolkit's own classes are told
// apart by their exact type (a pointer comparison); only other components pay for a dynamic cast.
struct UiParts {
  const RectTransform* rect = nullptr;
  Canvas* canvas = nullptr;
  bool mask = false;
  bool catches = false;  // a graphic that catches the pointer
};

void NoteGraphic(UiParts& parts, const Graphic& g) {
  if (g.raycastTarget && g.IsActiveAndEnabled()) parts.catches = true;
}

UiParts ScanUi(const SceneObject& object) {
  UiParts parts;
  for (const auto& owned : object.Components()) {
    Component* c = owned.get();
    const std::type_info& t = typeid(*c);
    if (t == typeid(RectTransform)) {
      if (!parts.rect) parts.rect = static_cast<RectTransform*>(c);
    } else if (t == typeid(Image) || t == typeid(RawImage) || t == typeid(Text) || t == typeid(Graphic)) {
      NoteGraphic(parts, static_cast<Graphic&>(*c));
    } else if (t == typeid(Canvas)) {
      // A switched-off canvas is not recorded, so CollectCanvases treats what lies below it as if
      // that canvas were not there.
      if (!parts.canvas && c->IsActiveAndEnabled()) parts.canvas = static_cast<Canvas*>(c);
    } else if (t == typeid(Mask)) {
      parts.mask = parts.mask || c->IsActiveAndEnabled();
    } else if (auto* g = dynamic_cast<Graphic*>(c)) {
      NoteGraphic(parts, *g);
    } else if (auto* r = dynamic_cast<RectTransform*>(c); r && !parts.rect) {
      parts.rect = r;
    } else if (auto* cv = dynamic_cast<Canvas*>(c); cv && !parts.canvas && cv->IsActiveAndEnabled()) {
      parts.canvas = cv;
    } else if (dynamic_cast<Mask*>(c) && c->IsActiveAndEnabled()) {
      parts.mask = true;
    }
  }
  return parts;
}

}  // namespace

void EventSystem::CollectCanvases(SceneObject& object, bool inside_canvas) {
  if (!object.ActiveInHierarchy()) return;
  const UiParts parts = ScanUi(object);
  // A nested canvas gets an entry of its own only when it overrides the sorting; otherwise
  // HitInCanvas reaches it while walking the outer one. The list size before the push serves as
  // the hierarchy order.
  if (parts.canvas && (!inside_canvas || parts.canvas->overrideSorting))
    canvases_.push_back({parts.canvas, static_cast<int>(canvases_.size())});
  for (SceneObject* child : object.GetPlacement().Children())
    CollectCanvases(*child, inside_canvas || parts.canvas != nullptr);
}

void EventSystem::CollectCanvases() {
  canvases_.clear();
  for (SceneObject* root : Owner().GetWorld().RootObjects()) CollectCanvases(*root, false);
  // Front first: higher layer, then higher order, then later in the hierarchy.
  std::sort(canvases_.begin(), canvases_.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
    if (a.canvas->sortingLayer != b.canvas->sortingLayer) return a.canvas->sortingLayer > b.canvas->sortingLayer;
    if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder > b.canvas->sortingOrder;
    // std::sort does not keep equal elements in order, so this unique number settles ties.
    return a.order > b.order;
  });
}

void EventSystem::HitInCanvas(SceneObject& object, const Rect& parent_rect, Vector2 point, bool is_root) {
  if (!object.ActiveInHierarchy()) return;
  const UiParts parts = ScanUi(object);
  // A nested canvas with its own place in the stack is tested on its own turn.
  if (!is_root && parts.canvas && parts.canvas->overrideSorting) return;
  // An object without a RectTransform hands its parent's rectangle on to its children.
  Rect rect = parent_rect;
  if (is_root)
    rect = parts.canvas ? parts.canvas->ScreenRect() : parent_rect;
  else if (parts.rect)
    rect = parts.rect->RectIn(parent_rect);
  const bool inside = rect.Contains(point);
  // A mask drops its whole subtree when the point is outside it. Without a mask, children that
  // reach beyond their parent can still be hit.
  if (parts.mask && !inside) return;
  // The parent is added before its children, which gives the drawing order that RaycastAll
  // reverses.
  if (inside && parts.catches && (parts.rect || is_root)) canvas_hits_.push_back(&object);
  for (SceneObject* child : object.GetPlacement().Children()) HitInCanvas(*child, rect, point, false);
}

const std::vector<SceneObject*>& EventSystem::RaycastAll(Vector2 point) {
  // The returned reference is to this member, so the next raycast overwrites the result; copy it
  // to keep it.
  hits_.clear();
  CollectCanvases();
  for (const CanvasEntry& entry : canvases_) {
    canvas_hits_.clear();
    HitInCanvas(entry.canvas->Owner(), Rect{}, point, true);
    // Drawn in hierarchy order, so the last hit lies in front.
    hits_.insert(hits_.end(), canvas_hits_.rbegin(), canvas_hits_.rend());
  }
  return hits_;
}

SceneObject* EventSystem::Raycast(Vector2 point) {
  const auto& all = RaycastAll(point);
  return all.empty() ? nullptr : all.front();
}

void EventSystem::ResetPointers() {
  // Process holds references into pointers_ while handlers run, so clearing it now would leave
  // them dangling. The request is noted and Finish carries it out.
  if (processing_) {
    reset_pending_ = true;
    return;
  }
  pointers_.clear();
}

void EventSystem::Process(const PointerSample& sample) {
  if (!IsActiveAndEnabled() || processing_) return;
  processing_ = true;
  struct Finish {
    EventSystem& self;
    // Runs on every way out of Process, including the early returns, so processing_ cannot stay
    // set and block later samples.
    ~Finish() {
      self.processing_ = false;
      if (std::exchange(self.reset_pending_, false)) self.pointers_.clear();
    }
  } finish{*this};
  // After each handler: stop when it asked for the pointers to be forgotten.
  const auto gone = [this] { return reset_pending_; };

  PointerState& state = pointers_[sample.pointerId];
  PointerEventData& data = state.data;
  data.pointerId = sample.pointerId;
  // Must be computed before data.position is overwritten below. A pointer that is not pressed
  // reports no movement.
  data.delta = state.pressed ? Vector2{sample.position.x - data.position.x, sample.position.y - data.position.y}
                             : Vector2{};
  data.position = sample.position;
  data.scrollDelta = sample.scroll;
  SceneObject* hit = Raycast(sample.position);

  if (sample.pressed && !state.pressed) {
    state.pressed = true;
    data.pressPosition = sample.position;
    data.dragging = false;
    data.delta = {};
    // Each event has its own search, so a button inside a scroll view can take the click while the
    // view takes the drag.
    state.press_target = FindHandler(hit, kPointerDown);
    state.click_target = FindHandler(hit, kPointerClick);
    state.drag_target = FindHandler(hit, kBeginDrag);
    if (auto* h = AsHandler(state.press_target.Get(), kPointerDown)) h->OnPointerDown(data);
    if (gone()) return;
  } else if (sample.pressed && state.pressed) {
    const float dx = sample.position.x - data.pressPosition.x, dy = sample.position.y - data.pressPosition.y;
    // Distance is measured from the press point, so slow movement adds up: 3 across and 4 up make
    // 5, which starts a drag when the threshold is 5 or less.
    if (!data.dragging && state.drag_target && std::sqrt(dx * dx + dy * dy) >= dragThreshold) {
      data.dragging = true;
      if (auto* h = AsHandler(state.drag_target.Get(), kBeginDrag)) h->OnBeginDrag(data);
      if (gone()) return;
    }
    // The sample that starts the drag also delivers its own delta here; a pointer held still sends
    // nothing.
    if (data.dragging && (data.delta.x != 0 || data.delta.y != 0))
      if (auto* h = AsHandler(state.drag_target.Get(), kDrag)) h->OnDrag(data);
    if (gone()) return;
  } else if (!sample.pressed && state.pressed) {
    state.pressed = false;
    if (auto* h = AsHandler(state.press_target.Get(), kPointerUp)) h->OnPointerUp(data);
    if (gone()) return;
    Component* click_here = FindHandler(hit, kPointerClick);
    // A click needs the release to find the same component as the press did, with no drag in
    // between. Moving less than the threshold still counts as a click.
    if (!data.dragging && click_here && click_here == state.click_target.Get()) {
      ++data.clickCount;
      if (auto* h = AsHandler(click_here, kPointerClick)) h->OnPointerClick(data);
      if (gone()) return;
    }
    if (data.dragging)
      if (auto* h = AsHandler(state.drag_target.Get(), kEndDrag)) h->OnEndDrag(data);
    if (gone()) return;
    // Reset only now, so OnPointerUp and OnEndDrag still see whether the pointer was dragging.
    data.dragging = false;
    state.press_target.Reset();
    state.click_target.Reset();
    state.drag_target.Reset();
  }

  // Scrolling ignores the press targets and goes to whatever handles it under the pointer now,
  // even during a drag.
  if (sample.scroll.x != 0 || sample.scroll.y != 0)
    if (auto* h = AsHandler(FindHandler(hit, kScroll), kScroll)) h->OnScroll(data);
}

}  // namespace engine
