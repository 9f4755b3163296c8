#pragma once
// DesktopInput: the window's events as the engine's input feed. Mouse buttons and motion, the wheel, keys and
// real touches go to engine::Input, which folds them into the next frame (and itself turns the mouse into
// fingers 0 and 1). Window coordinates become screen pixels through the screen mapping.
//
// Mouse events that SDL makes up from touches are dropped: the touches themselves are fed, and the engine
// makes its own mouse from them. SDL's 64-bit finger ids become small ones, the lowest free first.

#include <cstdint>
#include <map>

#include "engine/input/input.h"
#include "engine/sdl/screen_mapping.h"

union SDL_Event;

namespace engine::sdl {

// The engine key of an SDL scancode; Key::None for keys the engine does not know.
Key KeyFromScancode(int scancode);

class DesktopInput {
 public:
  // Feeds one event; true when it was an input event.
  bool Feed(const SDL_Event& event, const ScreenMapping& mapping);
  // The window lost the focus: everything held is let go.
  void ReleaseAll();

 private:
  int FingerFor(std::int64_t sdl_finger, bool allocate);
  std::map<std::int64_t, int> fingers_;
};

}  // namespace engine::sdl
