#pragma once
// How the engine's screen (Screen::Width x Screen::Height pixels, origin bottom-left, y up) lies on the
// window (origin top-left, y down, in window coordinates): scaled by one factor until it just fits, centred,
// with black bars on the two sides it does not reach (letterboxed, never stretched). The UI, the cameras and
// the pointer all work in screen pixels, so what is drawn at a point is what a click there hits.

#include <algorithm>
#include <cmath>

#include "engine/math/math.h"

namespace engine::sdl {

// A rectangle of whole framebuffer pixels, origin bottom-left (what glViewport takes).
struct PixelRect {
  int x = 0, y = 0, width = 1, height = 1;
};

struct ScreenMapping {
  float screen_w = 1080, screen_h = 1920;  // engine pixels
  float window_w = 540, window_h = 960;    // window coordinates

  // Window units per screen pixel.
  float Scale() const {
    const float s = std::min(window_w / std::max(screen_w, 1.0f), window_h / std::max(screen_h, 1.0f));
    return s > 0 ? s : 1;
  }
  // Where the screen's top-left corner is in the window.
  Vector2 Offset() const {
    const float s = Scale();
    return {(window_w - screen_w * s) * 0.5f, (window_h - screen_h * s) * 0.5f};
  }
  // A window point as a screen point; points on the bars lie outside the screen.
  Vector2 WindowToScreen(float wx, float wy) const {
    const float s = Scale();
    const Vector2 o = Offset();
    return {(wx - o.x) / s, screen_h - (wy - o.y) / s};
  }
  // A relative motion in window coordinates (y down) as one in screen pixels (y up).
  Vector2 WindowDeltaToScreen(float dx, float dy) const { return {dx / Scale(), -dy / Scale()}; }
  // Normalised [0, 1] touch coordinates of the whole window (y down) as screen pixels.
  Vector2 NormalizedToScreen(float nx, float ny) const { return WindowToScreen(nx * window_w, ny * window_h); }

  // The screen's rectangle in a framebuffer of `fb_w` x `fb_h` pixels (the window's drawable, which may be
  // denser than its coordinates): the same fit, in whole pixels.
  PixelRect Viewport(int fb_w, int fb_h) const {
    const float s = std::min(static_cast<float>(fb_w) / std::max(screen_w, 1.0f),
                             static_cast<float>(fb_h) / std::max(screen_h, 1.0f));
    PixelRect r;
    r.width = std::clamp(static_cast<int>(std::lround(screen_w * s)), 1, std::max(fb_w, 1));
    r.height = std::clamp(static_cast<int>(std::lround(screen_h * s)), 1, std::max(fb_h, 1));
    r.x = (fb_w - r.width) / 2;
    r.y = (fb_h - r.height) / 2;
    return r;
  }
};

}  // namespace engine::sdl
