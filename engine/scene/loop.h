#pragma once
// The real-time loop: steps the world at the target frame rate until the application quits, then raises
// the quit callbacks. Tests use World::Step directly instead.

#include <cstdint>

namespace engine {

class World;

struct LoopOptions {
  std::int64_t max_frames = -1;  // stop after this many frames (-1: run until quit)
  bool fixed_delta = false;      // step by exactly 1/rate each frame, without sleeping (fast, repeatable)
};

// Returns the number of frames run.
std::int64_t RunLoop(World& world, const LoopOptions& options);

// Ctrl-C and SIGTERM ask the application to quit; the loop then ends through the quit callbacks.
void InstallInterruptHandler();

}  // namespace engine
