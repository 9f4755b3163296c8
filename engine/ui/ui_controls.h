#pragma once
// The interactive UI elements: button, toggle, slider, input field and scroll view. Each takes the pointer
// events it needs from the event system and reports changes through a Multicast. A control that is not
// `interactable` takes the events but does nothing with them, so it still blocks what lies behind it.

#include <boost/describe/class.hpp>
#include <string>
#include <string_view>

#include "engine/scene/component.h"
#include "engine/math/math.h"
#include "engine/base/multicast.h"
#include "engine/scene/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"

namespace engine {

class Selectable : public Component {
 public:
  bool interactable = true;
  // Interactable and switched on: what a control checks before it acts.
  bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }

  BOOST_DESCRIBE_CLASS(Selectable, (Component), (interactable), (), ())
};

class Button : public Selectable, public PointerHandler {
 public:
  Multicast<> onClick;

  // What a click does; code may call it to press the button.
  void Press() {
    if (IsInteractable()) onClick.Raise();
  }
  std::uint8_t HandledPointerEvents() const override { return kPointerClick; }
  void OnPointerClick(PointerEventData&) override { Press(); }

  BOOST_DESCRIBE_CLASS(Button, (Selectable), (), (), ())
};

class Toggle : public Selectable, public PointerHandler {
 public:
  bool isOn = true;
  Multicast<bool> onValueChanged;

  // Sets the state; listeners hear of a change only.
  void SetIsOn(bool on, bool notify = true);
  std::uint8_t HandledPointerEvents() const override { return kPointerClick; }
  void OnPointerClick(PointerEventData&) override {
    if (IsInteractable()) SetIsOn(!isOn);
  }

  BOOST_DESCRIBE_CLASS(Toggle, (Selectable), (isOn), (), ())
};

// A horizontal slider, minimum on the left: a press or drag sets the value under the pointer.
class Slider : public Selectable, public PointerHandler {
 public:
  float minValue = 0;
  float maxValue = 1;
  float value = 0;
  bool wholeNumbers = false;
  Multicast<float> onValueChanged;

  // Clamps (and rounds, for whole numbers); listeners hear of a change only.
  void SetValue(float v, bool notify = true);
  float NormalizedValue() const { return maxValue == minValue ? 0 : (value - minValue) / (maxValue - minValue); }
  void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }

  std::uint8_t HandledPointerEvents() const override { return kPointerDown | kDragEvents; }
  void OnPointerDown(PointerEventData& e) override { SetFromPointer(e.position); }
  void OnDrag(PointerEventData& e) override { SetFromPointer(e.position); }

  BOOST_DESCRIBE_CLASS(Slider, (Selectable), (minValue, maxValue, value, wholeNumbers), (), ())

 private:
  void SetFromPointer(Vector2 p);
};

// A one-line text entry: a click focuses it; typed text is appended while focused, up to `characterLimit`
// characters (0: no limit; counted in Unicode characters, never splitting one).
class InputField : public Selectable, public PointerHandler {
 public:
  std::string text;
  int characterLimit = 0;
  Multicast<const std::string&> onValueChanged;
  Multicast<const std::string&> onEndEdit;

  bool IsFocused() const { return focused_; }
  void Focus() {
    if (IsInteractable()) focused_ = true;
  }
  // Ends editing: listeners of onEndEdit hear the text.
  void Unfocus();
  void SetText(std::string_view value);
  // Typed text; ignored while not focused.
  void Type(std::string_view typed);

  std::uint8_t HandledPointerEvents() const override { return kPointerClick; }
  void OnPointerClick(PointerEventData&) override { Focus(); }

  BOOST_DESCRIBE_CLASS(InputField, (Selectable), (text, characterLimit), (), ())

 protected:
  void OnDisabled() override { focused_ = false; }

 private:
  bool focused_ = false;
};

// A scroll view: dragging or the wheel moves `content` (a child's rectangle) inside this viewport, on the
// axes that are switched on, kept inside the content's range.
class ScrollRect : public Component, public PointerHandler {
 public:
  bool horizontal = true;
  bool vertical = true;
  float scrollSensitivity = 1;
  std::string contentPath;  // the content child's path below this object, for object templates
  Ref<RectTransform> content;
  Multicast<Vector2> onValueChanged;  // the normalised position after a move

  RectTransform* Content();
  // 0..1 on each axis: 0 shows the content's left (bottom) edge, 1 its right (top) edge.
  Vector2 NormalizedPosition();
  void SetNormalizedPosition(Vector2 p);
  // Moves the content by a screen delta, kept in range, through SetContentAnchoredPosition.
  void MoveContent(Vector2 delta);
  // Every content move of the view goes through here; a subclass may route it elsewhere (through the input
  // bus, say) and move the content later with MoveContentTo.
  virtual void SetContentAnchoredPosition(Vector2 position) { MoveContentTo(position); }
  // The move itself: the content's anchored position; listeners hear the new normalised position.
  void MoveContentTo(Vector2 position);

  std::uint8_t HandledPointerEvents() const override { return kDragEvents | kScroll; }
  void OnDrag(PointerEventData& e) override { MoveContent(e.delta); }
  void OnScroll(PointerEventData& e) override {
    MoveContent({-e.scrollDelta.x * scrollSensitivity, -e.scrollDelta.y * scrollSensitivity});
  }

  BOOST_DESCRIBE_CLASS(ScrollRect, (Component), (horizontal, vertical, scrollSensitivity, contentPath), (), ())
};

}  // namespace engine
