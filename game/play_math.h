#pragma once
// Small placement helpers the 3D play needs beyond the engine's math.

#include <string_view>

#include "engine/math.h"

namespace engine {
class SceneObject;
}

namespace game {

// The shortest rotation that turns `from` onto `to` (the "set the up axis" of an effect).
engine::Quaternion FromToRotation(engine::Vector3 from, engine::Vector3 to);

// The first active scene object of the current world with that tag, in creation order; null when none.
engine::SceneObject* FindActiveWithTag(std::string_view tag);

}  // namespace game
