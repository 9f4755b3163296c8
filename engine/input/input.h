#pragma once
// Input: touches, the mouse and the keyboard as the game reads them, one consistent picture per frame.
//
// A device backend (the desktop window, a scripted input file) or a test feeds events between frames:
// key and mouse-button presses and releases, pointer moves, touch contacts. At the start of each frame (a
// frame-start hook of the world, installed by the first feed or by Install) the events are folded into the
// frame's state, so that every component of the frame sees the same answers:
//   keys and mouse buttons: down (went down this frame), held, up (went up this frame); a press and a release
//   between two frames give both down and up in the same frame;
//   touches: finger id, phase, position and the change of position since the previous frame, in pixels, with
//   the screen's origin at the bottom-left.
// A touch goes Began -> Moved (it moved since the last frame) or Stationary -> Ended (or Canceled). A touch that
// begins and ends between two frames is Began in one frame and Ended in the next, so no press is lost.
//
// Emulation, each a switch:
//   mouse -> touches (on by default): the left button drives finger 0; the right button, or the left button
//     while a Control key is held, drives finger 1. While two emulated fingers are down, the one pressed last
//     follows the pointer and the other stays where it was, so one mouse can hold a finger and drag another.
//   touches -> mouse (on by default): the first real touch moves the pointer and drives mouse button 0.
//
// Each frame the pointers are also handed to the UI event system (the first live one): one sample per touch,
// or the mouse as pointer -1 when there are no touches to give. A touch that the UI took stays in the touch
// list; the game decides on its own what to do with it.
//
// Static and main thread only, like the engine's clock. Tests may set a frame's touches outright with
// InjectTouches.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/math/math.h"

namespace engine {

class World;

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position{};
  Vector2 deltaPosition{};  // pixels since the previous frame; 0 in the Began frame
  float deltaTime = 0;      // seconds since the touch last changed
  TouchPhase phase = TouchPhase::Began;
  int tapCount = 1;
};

// The keys the system reads. Letters and digits are contiguous, so `Key(int(Key::A) + i)` is the i-th letter.
enum class Key : std::uint16_t {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Escape, Space, Return, Backspace, Tab, Delete,
  LeftArrow, RightArrow, UpArrow, DownArrow,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  Count,
};
// "A", "Digit0", "F1", "Escape", ...: the names a scripted input file uses. Key::None for an unknown name.
Key KeyFromName(std::string_view name);
std::string_view KeyName(Key key);

enum class MouseButton : std::uint8_t { Left = 0, Right = 1, Middle = 2 };

// One frame's picture of the input as the game reads it: what a recorder keeps and a replay puts back.
struct InputFrame {
  std::vector<Key> held, down, up;  // keys, in key order
  std::uint8_t buttonsHeld = 0, buttonsDown = 0, buttonsUp = 0;  // bit b: mouse button b
  Vector2 mouse{};
  Vector2 scroll{};
  std::vector<Touch> touches;

  // Nothing held, pressed, released, touched or scrolled (the pointer may stand anywhere).
  bool Idle() const;
  bool operator==(const InputFrame&) const;
};

class Input {
 public:
  // ---- what the game reads (this frame's state) ----
  static bool GetKey(Key key);
  static bool GetKeyDown(Key key);
  static bool GetKeyUp(Key key);
  static bool AnyKey();
  static bool AnyKeyDown();

  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vector3 MousePosition();  // pixels, z = 0
  static Vector2 MouseScrollDelta();

  static int TouchCount();
  // The touch at `index` of this frame's list; an index outside the list is a programming error.
  static const Touch& GetTouch(int index);
  static std::span<const Touch> Touches();

  static bool MouseTouchEmulation();
  static void SetMouseTouchEmulation(bool on);
  static bool TouchMouseEmulation();
  static void SetTouchMouseEmulation(bool on);

  // ---- a frame's whole picture ----
  static InputFrame CurrentFrame();
  // This frame's picture becomes `frame` for every reader from now on (a replayed frame). Keys and buttons
  // held stay held into the next frame, as fed ones would; touches and presses last this frame only. Keys and
  // buttons outside the known ones are dropped.
  static void ReplaceFrame(const InputFrame& frame);
  // A replay's source of frames: run at each frame's start, after the feed was folded and before the UI
  // hears the pointers, so that a frame it puts in place (ReplaceFrame) reaches the UI as well as the game.
  // Null for none.
  static void SetFrameSource(std::function<void()> source);

  // ---- what a backend or a test feeds (taken at the next frame's start) ----
  static void PressKey(Key key);
  static void ReleaseKey(Key key);
  static void MoveMouse(Vector2 position);
  static void PressMouse(MouseButton button);
  static void ReleaseMouse(MouseButton button);
  static void ScrollMouse(Vector2 delta);
  static void TouchDown(int fingerId, Vector2 position);
  static void TouchMove(int fingerId, Vector2 position);
  static void TouchUp(int fingerId, Vector2 position);
  static void TouchCancel(int fingerId);
  // The next frame's touch list exactly as given (phases included), instead of what the feed would make.
  static void InjectTouches(std::vector<Touch> touches);
  // Releases everything held (focus lost): keys, buttons and touches end in the next frame.
  static void ReleaseAll();

  // Adds the sampling hook to `world` unless it has it. Feeding does this for the current world.
  static void Install(World& world);
  // Everything back to nothing held, no events pending, both emulations on.
  static void Reset();
  // The frame-start step (public so that a loop without a world can drive it).
  static void Sample();
};

}  // namespace engine
