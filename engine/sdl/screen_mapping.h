#pragma once
// How the engine's screen (Screen::Width x Screen::Height pixels, origin bottom-left, y up) lies on the
// window (origin top-left, y down, in window coordinates): stretched to cover it. The UI, the cameras and the
// pointer all work in screen pixels, so what is drawn at a point is what a click there hits.

#include "engine/math/math.h"

namespace engine::sdl {

struct ScreenMapping {
  float screen_w = 1080, screen_h = 1920;  // engine pixels
  float window_w = 540, window_h = 960;    // window coordinates

  Vector2 WindowToScreen(float wx, float wy) const {
    return {wx * screen_w / window_w, (window_h - wy) * screen_h / window_h};
  }
  // A relative motion in window coordinates (y down) as one in screen pixels (y up).
  Vector2 WindowDeltaToScreen(float dx, float dy) const { return {dx * screen_w / window_w, -dy * screen_h / window_h}; }
  // Normalised [0, 1] touch coordinates (y down) as screen pixels.
  Vector2 NormalizedToScreen(float nx, float ny) const { return {nx * screen_w, (1 - ny) * screen_h}; }
};

}  // namespace engine::sdl
