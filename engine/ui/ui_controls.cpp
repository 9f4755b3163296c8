/*
 * Carries out the state changes of the toggle, slider, input field and scroll view. Values are
 * first brought into range, then compared or stored, and listeners are called after the new state
 * is in place, so they read current values. Pointer positions and scroll moves are worked out from
 * the elements' screen rectangles, while the scroll content itself is moved through its anchored
 * position.
 */
#include "engine/ui/ui_controls.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_object.h"

namespace engine {
namespace {

// The number of Unicode characters in UTF-8 text: continuation bytes are not counted.
std::size_t CharacterCount(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The longest prefix of `s` with at most `limit` characters.
std::string_view FirstCharacters(std::string_view s, std::size_t limit) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size(); ++i)
    if ((s[i] & 0xC0) != 0x80 && count++ == limit) return s.substr(0, i);
  return s;
}

}  // namespace

void Toggle::SetIsOn(bool on, bool notify) {
  if (on == isOn) return;
  isOn = on;
  if (notify) onValueChanged.Raise(isOn);
}

void Slider::SetValue(float v, bool notify) {
  // The bounds are put in order because std::clamp needs low <= high, and a slider may have
  // minValue above maxValue.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  // NaN would pass through the clamp and differ from every stored value, so it becomes the low
  // bound.
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  if (v == value) return;
  value = v;
  if (notify) onValueChanged.Raise(value);
}

void Slider::SetFromPointer(Vector2 p) {
  if (!IsInteractable()) return;
  const auto* rect = Owner().GetComponent<RectTransform>();
  if (!rect) return;
  const Rect r = rect->WorldRect();
  if (r.width <= 0) return;
  // A slider at x 100 with width 200 and the pointer at 150 gives 0.25. The clamp holds the end
  // value when a drag runs past either end.
  SetNormalizedValue(std::clamp((p.x - r.x) / r.width, 0.0f, 1.0f));
}

void InputField::Unfocus() {
  if (!focused_) return;
  // Cleared before the listeners run, so one that calls Unfocus again does not raise the event
  // twice.
  focused_ = false;
  onEndEdit.Raise(text);
}

void InputField::SetText(std::string_view value) {
  if (characterLimit > 0) value = FirstCharacters(value, static_cast<std::size_t>(characterLimit));
  if (value == text) return;
  text = std::string(value);
  onValueChanged.Raise(text);
}

void InputField::Type(std::string_view typed) {
  if (!focused_ || !IsInteractable() || typed.empty()) return;
  std::string next = text;
  if (characterLimit > 0) {
    const std::size_t have = CharacterCount(next);
    const auto limit = static_cast<std::size_t>(characterLimit);
    if (have >= limit) return;
    // Only the room left is filled: with limit 5, text "abc" and typed "defg", "de" is appended.
    typed = FirstCharacters(typed, limit - have);
  }
  next += typed;
  SetText(next);
}

RectTransform* ScrollRect::Content() {
  // The path is looked up on first use and tried again on later calls until it finds something;
  // content that is already set takes precedence.
  if (!content && !contentPath.empty())
    if (SceneObject* child = GetPlacement().Find(contentPath)) content = child->GetComponent<RectTransform>();
  return content.Get();
}

Vector2 ScrollRect::NormalizedPosition() {
  RectTransform* c = Content();
  const auto* view = Owner().GetComponent<RectTransform>();
  if (!c || !view) return {};
  const Rect vr = view->WorldRect(), cr = c->WorldRect();
  auto axis = [](float view_min, float view_size, float content_min, float content_size) {
    const float range = content_size - view_size;
    // A viewport from 0 to 100 over content of size 300 whose low edge is at -50 gives 50 / 200 =
    // 0.25. Content no larger than the viewport gives 0, which also avoids dividing by zero.
    return range <= 0 ? 0.0f : std::clamp((view_min - content_min) / range, 0.0f, 1.0f);
  };
  return {axis(vr.x, vr.width, cr.x, cr.width), axis(vr.y, vr.height, cr.y, cr.height)};
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
  RectTransform* c = Content();
  const auto* view = Owner().GetComponent<RectTransform>();
  if (!c || !view) return;
  const Rect vr = view->WorldRect(), cr = c->WorldRect();
  const Vector2 now = NormalizedPosition();
  // The sign is negative because showing more of the right or top means moving the content left or
  // down: going from 0.25 to 0.75 over a range of 200 moves it by -100.
  const float dx = horizontal ? -(std::clamp(p.x, 0.0f, 1.0f) - now.x) * std::max(0.0f, cr.width - vr.width) : 0;
  const float dy = vertical ? -(std::clamp(p.y, 0.0f, 1.0f) - now.y) * std::max(0.0f, cr.height - vr.height) : 0;
  SetContentAnchoredPosition({c->AnchoredPosition().x + dx, c->AnchoredPosition().y + dy});
}

void ScrollRect::MoveContent(Vector2 delta) {
  RectTransform* c = Content();
  const auto* view = Owner().GetComponent<RectTransform>();
  if (!c || !view) return;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  const Rect vr = view->WorldRect(), cr = c->WorldRect();
  // The content may not leave a gap inside the viewport: its low edge stays at or below the viewport's low
  // edge and its high edge at or above the high edge (a content smaller than the viewport stays put).
  auto clamp_axis = [](float d, float view_min, float view_size, float content_min, float content_size) {
    // Past this test lo is below hi, as the clamp needs. A viewport from 0 to 100 with content of
    // size 300 at -50 allows moves from -150 to 50.
    if (content_size <= view_size) return 0.0f;
    const float lo = view_min + view_size - content_size - content_min;  // most negative move
    const float hi = view_min - content_min;                             // most positive move
    return std::clamp(d, lo, hi);
  };
  delta.x = clamp_axis(delta.x, vr.x, vr.width, cr.x, cr.width);
  delta.y = clamp_axis(delta.y, vr.y, vr.height, cr.y, cr.height);
  SetContentAnchoredPosition({c->AnchoredPosition().x + delta.x, c->AnchoredPosition().y + delta.y});
}

void ScrollRect::MoveContentTo(Vector2 position) {
  RectTransform* c = Content();
  if (!c) return;
  c->SetAnchoredPosition(position);
  onValueChanged.Raise(NormalizedPosition());
}

}  // namespace engine
