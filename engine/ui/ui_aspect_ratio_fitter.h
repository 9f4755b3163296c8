#pragma once
// AspectRatioFitter: keeps its element's rectangle at a width-to-height ratio, in one of four ways:
//   WidthControlsHeight  the width stays as laid out; the height follows it
//   HeightControlsWidth  the height stays as laid out; the width follows it
//   FitInParent          the largest rectangle of that ratio inside the parent's
//   EnvelopeParent       the smallest rectangle of that ratio that covers the parent's
// The two parent modes stretch the anchors over the parent and put the element's pivot on the parent's
// (a centred pivot centres it); the two others keep the anchors and change only the size delta.
//
// It lays out when it is enabled, when its ratio or mode is set through the setters, and after every frame's
// updates (so a change of the fields or of the parent shows in the frame it happened). A ratio that is not a
// positive finite number (an empty sprite's 0/0) leaves the rectangle as it is.

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

#include "engine/scene/component.h"
#include "engine/ui/rect_transform.h"

namespace engine {

enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };
BOOST_DESCRIBE_ENUM(AspectMode, None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent)

class AspectRatioFitter : public Component {
 public:
  AspectMode aspectMode = AspectMode::None;
  float aspectRatio = 1;  // width over height

  void SetAspectRatio(float ratio);
  void SetAspectMode(AspectMode mode);
  // Lays the element out now. Nothing without a RectTransform on the object.
  void Apply();

  // The size a rectangle of `ratio` takes in `mode`, given its own laid-out size and its parent's.
  static Vector2 FittedSize(AspectMode mode, float ratio, Vector2 own, Vector2 parent);

  BOOST_DESCRIBE_CLASS(AspectRatioFitter, (Component), (aspectMode, aspectRatio), (), ())

 protected:
  void OnEnabled() override { Apply(); }
  void OnLateFrame() override { Apply(); }
};

}  // namespace engine
