#pragma once
// FringeFade: on creation insets the full-screen UI rectangle of its object so that it stays inside the
// device's safe area (screen notches), on an iPhone player or in the Developing mode only. The difference of
// the screen and the safe area is split evenly between the two sides: left and right on a landscape screen,
// bottom and top on a portrait one.
//
// The safe area is a device fact the front end sets (`SafeArea`); unset, it is the whole screen.

#include <boost/describe/class.hpp>
#include <optional>

#include "engine/scene/component.h"
#include "engine/ui/rect_transform.h"

namespace ui {

class FringeFade : public engine::Component {
 public:
  static inline std::optional<engine::Rect> SafeArea;

  // Moves the lower-left and upper-right edges of the rectangle by these offsets from its anchors.
  static void SetOffsetMin(engine::RectTransform& rect, engine::Vector2 offset);
  static void SetOffsetMax(engine::RectTransform& rect, engine::Vector2 offset);
  static engine::Vector2 OffsetMin(const engine::RectTransform& rect);
  static engine::Vector2 OffsetMax(const engine::RectTransform& rect);

  BOOST_DESCRIBE_CLASS(FringeFade, (engine::Component), (), (), ())

 protected:
  void OnCreated() override;
};

}  // namespace ui
