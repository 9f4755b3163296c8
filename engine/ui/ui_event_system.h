#pragma once
// The UI event system: turns pointer samples into pointer events on UI elements.
//
// Each frame the input layer (or a test) hands it one sample per pointer: where it is, whether it is pressed
// and how far the wheel turned. The system hit-tests the point against every active canvas, front to back
// (sorting layer, sorting order, then hierarchy order; inside a canvas later siblings lie in front, and a
// mask hides its children outside its rectangle), and sends the events to the nearest object at or above
// the hit that handles them:
//   press       pointer down
//   release     pointer up (to whatever got the down), then click when released over the same click
//               handler and no drag began, then end drag
//   move        begin drag once the pointer has moved `dragThreshold` pixels from the press, then drag
//   wheel       scroll
// Switching the component off (or deactivating its object) stops all of it; a switched-off system ignores
// samples.

#include <boost/describe/class.hpp>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/scene/component.h"
#include "engine/math/math.h"
#include "engine/scene/object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class SceneObject;
class Canvas;

// What a pointer event tells its handler.
struct PointerEventData {
  int pointerId = 0;
  Vector2 position{};       // screen position now
  Vector2 delta{};          // movement since the previous sample
  Vector2 pressPosition{};  // where the press began
  Vector2 scrollDelta{};
  bool dragging = false;
  int clickCount = 0;
};
BOOST_DESCRIBE_STRUCT(PointerEventData, (), (pointerId, position, delta, pressPosition, scrollDelta, dragging,
                                              clickCount))

// The pointer events, as bits of the set a handler takes.
enum PointerEvent : std::uint8_t {
  kPointerDown = 1,
  kPointerUp = 2,
  kPointerClick = 4,
  kBeginDrag = 8,
  kDrag = 16,
  kEndDrag = 32,
  kScroll = 64,
  kDragEvents = kBeginDrag | kDrag | kEndDrag,
};

// A component that takes pointer events derives from this as well and names the events it takes.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual std::uint8_t HandledPointerEvents() const = 0;
  virtual void OnPointerDown(PointerEventData&) {}
  virtual void OnPointerUp(PointerEventData&) {}
  virtual void OnPointerClick(PointerEventData&) {}
  virtual void OnBeginDrag(PointerEventData&) {}
  virtual void OnDrag(PointerEventData&) {}
  virtual void OnEndDrag(PointerEventData&) {}
  virtual void OnScroll(PointerEventData&) {}
};

// One pointer as the input layer saw it this frame.
struct PointerSample {
  int pointerId = 0;
  Vector2 position{};
  bool pressed = false;
  Vector2 scroll{};
};

class EventSystem : public Component {
 public:
  float dragThreshold = 10;  // pixels

  // Feeds one pointer's state for this frame and sends the events it causes, in the order listed above.
  void Process(const PointerSample& sample);
  // Forgets every pointer (pressed pointers get no release). Asked from inside a handler (a button whose click
  // starts a faded status switch turns this system off), the pointer being processed gets no further events and
  // the pointers are forgotten once its processing has ended.
  void ResetPointers();

  // The topmost element under `point` that catches the pointer, or null.
  SceneObject* Raycast(Vector2 point);
  // Every element under `point` that catches the pointer, front to back.
  const std::vector<SceneObject*>& RaycastAll(Vector2 point);

  // The nearest component at or above `object` that takes `event`; null when none does.
  static Component* FindHandler(SceneObject* object, PointerEvent event);

  BOOST_DESCRIBE_CLASS(EventSystem, (Component), (dragThreshold), (), ())

 protected:
  void OnDisabled() override { ResetPointers(); }

 private:
  struct PointerState {
    PointerEventData data;
    bool pressed = false;
    Ref<Component> press_target;  // got the pointer down; gets the pointer up
    Ref<Component> click_target;  // would take the click
    Ref<Component> drag_target;   // takes the drag once it begins
  };
  struct CanvasEntry {
    Canvas* canvas;
    int order;  // discovery order among equal sorting keys
  };

  void CollectCanvases();
  void CollectCanvases(SceneObject& object, bool inside_canvas);
  void HitInCanvas(SceneObject& object, const Rect& parent_rect, Vector2 point, bool is_root);

  std::map<int, PointerState> pointers_;
  bool processing_ = false;     // inside Process: handlers hold references into pointers_
  bool reset_pending_ = false;  // ResetPointers was asked meanwhile
  std::vector<CanvasEntry> canvases_;
  std::vector<SceneObject*> hits_;
  std::vector<SceneObject*> canvas_hits_;
};

}  // namespace engine
