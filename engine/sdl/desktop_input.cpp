/*
 * Translates SDL events into calls on the engine's static Input. Feed sorts events by type,
 * converts positions through the mapping it is given, and looks up keys, buttons and fingers with
 * the helpers above it. The only state kept is the table of fingers now down: a finger-down adds
 * an entry, a finger-up removes it, and ReleaseAll empties it.
 */
#include "engine/sdl/desktop_input.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace engine::sdl {

// Scancodes name physical positions, so the result does not depend on the keyboard layout. The
// ranges are mapped by offset: SDL_SCANCODE_C is two past A and becomes Key::A + 2. This needs the
// engine's letters, digits 1 to 9 and F1 to F12 each to be consecutive and in SDL's order.
Key KeyFromScancode(int sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return static_cast<Key>(static_cast<int>(Key::A) + sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Digit1) + sc - SDL_SCANCODE_1);
  // SDL places 0 after 9, so it falls outside the range starting at 1 and needs its own line.
  if (sc == SDL_SCANCODE_0) return Key::Digit0;
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + sc - SDL_SCANCODE_F1);
  switch (sc) {
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN: return Key::Return;
    // Both Enter keys become the same engine key, so the game cannot tell them apart.
    case SDL_SCANCODE_KP_ENTER: return Key::Return;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_DELETE: return Key::Delete;
    case SDL_SCANCODE_LEFT: return Key::LeftArrow;
    case SDL_SCANCODE_RIGHT: return Key::RightArrow;
    case SDL_SCANCODE_UP: return Key::UpArrow;
    case SDL_SCANCODE_DOWN: return Key::DownArrow;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftControl;
    case SDL_SCANCODE_RCTRL: return Key::RightControl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    default: return Key::None;
  }
}

namespace {

// False for other buttons, such as the side ones, and `out` is then left unset; the caller must
// not read it.
bool ToButton(Uint8 sdl_button, MouseButton& out) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: out = MouseButton::Left; return true;
    case SDL_BUTTON_RIGHT: out = MouseButton::Right; return true;
    case SDL_BUTTON_MIDDLE: out = MouseButton::Middle; return true;
    default: return false;
  }
}

}  // namespace

// Returns the small id for an SDL finger, or -1 when it is unknown and `allocate` is false. If ids
// 0 and 2 are taken, the search below stops at 1 and stores that.
int DesktopInput::FingerFor(std::int64_t sdl_finger, bool allocate) {
  if (auto it = fingers_.find(sdl_finger); it != fingers_.end()) return it->second;
  if (!allocate) return -1;
  int id = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& entry) { return entry.second == id; })) ++id;
  fingers_[sdl_finger] = id;
  return id;
}

// The result tells whether the event is of an input type, not whether anything was passed on:
// repeats, unknown keys and unmapped buttons also return true.
bool DesktopInput::Feed(const SDL_Event& e, const ScreenMapping& mapping) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      Input::MoveMouse(mapping.WindowToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;
      MouseButton button;
      if (!ToButton(e.button.button, button)) return true;
      // The press happens where the pointer is, even when no motion came first.
      Input::MoveMouse(mapping.WindowToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      if (e.type == SDL_MOUSEBUTTONDOWN)
        Input::PressMouse(button);
      else
        Input::ReleaseMouse(button);
      return true;
    }
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
      // Wheel steps are amounts, not positions, so they bypass the mapping.
      Input::ScrollMouse({static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)});
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) return true;  // held keys stay held; the repeats add nothing
      const Key key = KeyFromScancode(e.key.keysym.scancode);
      if (key == Key::None) return true;
      if (e.type == SDL_KEYDOWN)
        Input::PressKey(key);
      else
        Input::ReleaseKey(key);
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // SDL reports touch positions as fractions of the window rather than in its units, hence a
      // different conversion from the mouse's.
      const Vector2 p = mapping.NormalizedToScreen(e.tfinger.x, e.tfinger.y);
      // Only a finger-down may create an id. After ReleaseAll, a finger still on the glass is
      // therefore ignored until it is lifted and put down again.
      const int id = FingerFor(static_cast<std::int64_t>(e.tfinger.fingerId), e.type == SDL_FINGERDOWN);
      if (id < 0) return true;  // a finger that went down before the window saw it
      if (e.type == SDL_FINGERDOWN) {
        Input::TouchDown(id, p);
      } else if (e.type == SDL_FINGERMOTION) {
        Input::TouchMove(id, p);
      } else {
        Input::TouchUp(id, p);
        // Frees the id for the next finger; without this the table would grow and ids would keep
        // climbing.
        fingers_.erase(static_cast<std::int64_t>(e.tfinger.fingerId));
      }
      return true;
    }
    default:
      return false;
  }
}

// The table is cleared along with the engine's held input, so that late moves or lifts of the old
// fingers find no id.
void DesktopInput::ReleaseAll() {
  fingers_.clear();
  Input::ReleaseAll();
}

}  // namespace engine::sdl
