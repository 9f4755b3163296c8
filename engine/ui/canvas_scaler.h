#pragma once
// CanvasScaler: the resolution a canvas's layout was designed for. Widgets that turn screen pixels into layout
// units divide by the screen and multiply by this. Plain state.

#include <boost/describe/class.hpp>

#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace engine {

class CanvasScaler : public Component {
 public:
  Vector2 referenceResolution{1080, 1920};

  BOOST_DESCRIBE_CLASS(CanvasScaler, (Component), (referenceResolution), (), ())
};

}  // namespace engine
