#pragma once
// FPSCounter: measures frames per second over half-second spans of unscaled time and draws the figure in a
// box on every GUI pass, in the middle of the screen's top edge where it covers none of the game's controls.
// Hooked into the application's chains outside Release.

#include "engine/ui/rect_transform.h"

namespace diag {

class FPSCounter {
 public:
  static constexpr float calcRate = 0.5f;  // seconds between measurements

  int frameCount = 0;
  float rateDuration = 0;
  int fps = 0;

  void Init();
  void OnUpdate();
  void OnGUI();
  // Where the box goes, in GUI space (origin top-left), for the engine's screen.
  static engine::Rect BoxRect();
};

}  // namespace diag
