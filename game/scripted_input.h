#pragma once
// ScriptedInput: plays an input script into the engine's input, frame by frame, as a player's fingers,
// mouse and keyboard would; the game sees nothing but engine input. Used by `planet --input FILE` and the
// end-to-end tests.
//
// Script text: one command a line; "#" starts a comment; words are separated by blanks. Positions are
// screen pixels, origin bottom-left. Commands run at the start of a frame, before the input is sampled, so
// the game sees them in that frame; commands without a wait between them share a frame. A tap or drag goes
// on by itself (lifting one frame later, or after its frames) while the next commands run.
//
//   wait N                        the next command comes N frames after the one before
//   tap X Y                       finger 0 down at (X, Y), up one frame later
//   down F X Y | move F X Y | up F X Y    finger F (0, 1, ...) goes down, moves, lifts
//   drag F X1 Y1 X2 Y2 N          finger F down at 1, moves to 2 over N frames, lifts
//   click PATH                    a tap at the centre of the named UI element ("BtnStart", or
//                                 "MenuWindow/BtnBack" to say whose, each step searched below the one
//                                 before); the element must be shown. It lands when the finger lifts,
//                                 a frame later.
//   press PATH                    presses the named button directly, without pointer or layout
//   key NAME | keydown NAME | keyup NAME  a key ("A", "Escape", "F1"): pressed and released, or one half
//   until-status NAME N           let frames pass until the status is NAME, at most N frames
//   expect-status NAME            the current status must be NAME
//   expect-active PATH | expect-inactive PATH   the named object must be shown / must not be
//   expect-pref KEY N             the integer player preference KEY must hold N
//   expect-count NAME N           N objects named NAME must exist, shown or not (pooled ones included)
//   log TEXT                      writes "input: TEXT" to the log
//   quit                          asks the application to quit
//
// A script that does not parse is refused as a whole with the line and reason. While playing, a command that
// cannot be carried out (a click on something not shown) or an expectation that does not hold is logged as
// an error "input: line N: ..." and counted; the script goes on.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"

namespace engine {
class World;
}

namespace game {

struct InputCommand {
  enum class Kind : std::uint8_t {
    Wait, Tap, Down, Move, Up, Drag, Click, Press, Key, KeyDown, KeyUp,
    UntilStatus, ExpectStatus, ExpectActive, ExpectInactive, ExpectPref, ExpectCount, Log, Quit,
  };
  Kind kind = Kind::Wait;
  int line = 0;
  int finger = 0;
  int frames = 0;  // wait, drag, until-status; also the expected preference value or object count
  engine::Vector2 from{}, to{};
  std::string text;  // path, key name, status, preference key, log text
};

class ScriptedInput {
 public:
  // The parsed script; throws engine::Exception "input script line N: reason" for a malformed one.
  static std::vector<InputCommand> Parse(std::string_view text);
  static ScriptedInput FromFile(const std::string& path);  // throws as Parse, or for an unreadable file

  explicit ScriptedInput(std::vector<InputCommand> commands);

  // Runs once at the start of every frame, before the input is sampled, until detached; the script must
  // outlive its attachment.
  void Attach(engine::World& world);
  void Detach(engine::World& world);
  // One frame's worth of the script; Attach calls it.
  void StepFrame();

  bool Finished() const { return next_ >= commands_.size() && held_.empty(); }
  int Failures() const { return failures_; }

 private:
  struct Held {  // a finger moving over several frames
    int finger = 0;
    engine::Vector2 from{}, to{};
    int frames = 1;  // frames until the finger lifts
    int done = 0;
  };
  void Fail(const InputCommand& c, const std::string& why);
  bool Run(const InputCommand& c);  // false: wait for a later frame

  std::vector<InputCommand> commands_;
  std::size_t next_ = 0;
  int waited_ = 0;  // frames spent on the current command
  std::vector<Held> held_;
  int failures_ = 0;
};

}  // namespace game
