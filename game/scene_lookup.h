#pragma once
// Finding scene objects the way the 3D play needs.

#include <string_view>


namespace engine {
class SceneObject;
}

namespace game {

// The first active scene object of the current world with that tag, in creation order; null when none.
engine::SceneObject* FindActiveWithTag(std::string_view tag);

}  // namespace game
