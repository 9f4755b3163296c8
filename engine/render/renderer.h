#pragma once
// Renderer: what decides the drawing order of an object, as data: its sorting layer and its order within that
// layer (higher draws later, on top). The object's own layer (SceneObject::Layer) decides which cameras see it.
// Line, trail and particle renderers build on this.

#include <boost/describe/class.hpp>
#include <cstdint>
#include <string>

#include "engine/scene/component.h"

namespace engine {

class Renderer : public Component {
 public:
  std::string sortingLayerName = "Default";
  std::int32_t sortingOrder = 0;

  BOOST_DESCRIBE_CLASS(Renderer, (Component), (sortingLayerName, sortingOrder), (), ())
};

}  // namespace engine
