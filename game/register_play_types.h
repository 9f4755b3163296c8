#pragma once

namespace game {

// Enters the 3D play's components (planet, deformer, controllers, projectiles, shaker, swirl) in the type
// registry, so that scenes and templates can name them.
void RegisterPlayTypes();

}  // namespace game
