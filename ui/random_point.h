#pragma once
// A uniform random point inside the unit sphere, for tween control points and camera shakes. One generator
// for the window system, seeded the same at every start so that runs repeat.

#include "engine/math/math.h"

namespace ui {

engine::Vector3 RandomInsideUnitSphere();
// Starts the sequence over (tests).
void ResetRandomPoints();

}  // namespace ui
