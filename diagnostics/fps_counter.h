#pragma once
// FPSCounter: measures frames per second over half-second spans of unscaled time and draws the figure in a
// box in the top-left corner on every GUI pass. Hooked into the application's chains outside Release.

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
};

}  // namespace diag
