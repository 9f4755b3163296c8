#pragma once
// The component callbacks that engine services other than the world raise: collision enter (physics) and
// the after-render image pass (cameras). Each call is guarded as the world guards its own: an exception is
// logged and the next component runs.

#include "engine/scene/component.h"
#include "engine/base/log.h"

namespace engine {

struct EngineCallbacks {
  static void CollisionEntered(Component& c, const Collision& collision) {
    try {
      c.OnCollisionEntered(collision);
    } catch (...) {
      Debug::LogException(std::current_exception());
    }
  }
  static void ImageRendered(Component& c, RenderTexture* source, RenderTexture* destination) {
    try {
      c.OnImageRendered(source, destination);
    } catch (...) {
      Debug::LogException(std::current_exception());
    }
  }
};

}  // namespace engine
