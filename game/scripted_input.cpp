/*
 * Parses a text script into a list of commands and plays that list against the engine's input and
 * scene. Parse looks up each line's first word in a table that gives the command's kind and
 * argument shape, and throws on the first malformed line. Once attached, StepFrame runs at each
 * frame start: it advances the fingers in held_, then runs commands from next_ on until one asks
 * to wait. waited_ counts the frames spent on the current command and returns to zero when it
 * completes. Errors during play are logged and counted, and do not stop the script.
 */
#include "game/scripted_input.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/app/application_status_manager.h"
#include "engine/base/application.h"
#include "engine/input/input.h"
#include "engine/base/log.h"
#include "engine/base/player_prefs.h"
#include "engine/ui/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_controls.h"
#include "engine/scene/world.h"

namespace game {

namespace {

using Kind = InputCommand::Kind;

// How each command reads: its kind and the shape of its arguments.
enum class Shape { Frames, Position, FingerPosition, Drag, Word, WordFrames, Rest, None };
// Commands with the same argument shape share one parsing branch in Parse, so a new command of a
// known shape needs a Kind, a table row and a case in Run.
struct Syntax {
  Kind kind;
  Shape shape;
};
// Built once on first use. The transparent comparator std::less<> lets Parse look up a string_view
// without making a string of it.
const std::map<std::string, Syntax, std::less<>>& Commands() {
  static const std::map<std::string, Syntax, std::less<>> table = {
      {"wait", {Kind::Wait, Shape::Frames}},
      {"tap", {Kind::Tap, Shape::Position}},
      {"down", {Kind::Down, Shape::FingerPosition}},
      {"move", {Kind::Move, Shape::FingerPosition}},
      {"up", {Kind::Up, Shape::FingerPosition}},
      {"drag", {Kind::Drag, Shape::Drag}},
      {"click", {Kind::Click, Shape::Word}},
      {"press", {Kind::Press, Shape::Word}},
      {"key", {Kind::Key, Shape::Word}},
      {"keydown", {Kind::KeyDown, Shape::Word}},
      {"keyup", {Kind::KeyUp, Shape::Word}},
      {"until-status", {Kind::UntilStatus, Shape::WordFrames}},
      {"expect-status", {Kind::ExpectStatus, Shape::Word}},
      {"expect-active", {Kind::ExpectActive, Shape::Word}},
      {"expect-inactive", {Kind::ExpectInactive, Shape::Word}},
      {"expect-pref", {Kind::ExpectPref, Shape::WordFrames}},
      {"expect-count", {Kind::ExpectCount, Shape::WordFrames}},
      {"log", {Kind::Log, Shape::Rest}},
      {"quit", {Kind::Quit, Shape::None}},
  };
  return table;
}

[[noreturn]] void Refuse(int line, const std::string& why) {
  throw engine::Exception("input script line " + std::to_string(line) + ": " + why);
}

// The returned words are views into `text` and stay valid only as long as its characters do.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    // Trailing blanks end the scan with i equal to start; the test keeps them from adding an empty
    // word.
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// The whole word must be consumed: "12px" is refused because parsing stops at the p, and a value
// too large for N is refused through ec. A leading plus sign is refused too, since from_chars does
// not accept one.
template <class N>
N Number(std::string_view word, int line, const char* what) {
  N value{};
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size())
    Refuse(line, std::string(what) + " must be a number, not '" + std::string(word) + "'");
  return value;
}

int Count(std::string_view word, int line, const char* what, int min) {
  int n = Number<int>(word, line, what);
  if (n < min) Refuse(line, std::string(what) + " must be at least " + std::to_string(min));
  return n;
}

engine::Vector2 Point(std::string_view x, std::string_view y, int line) {
  return {Number<float>(x, line, "x"), Number<float>(y, line, "y")};
}

// The first object of that name at or below `at`, depth first.
engine::SceneObject* Below(engine::SceneObject& at, std::string_view name) {
  // The search begins with the children, so in "A/A" the second A has to be another object below
  // the first.
  for (engine::SceneObject* child : at.GetPlacement().Children()) {
    if (child->Name() == name) return child;
    if (engine::SceneObject* found = Below(*child, name)) return found;
  }
  return nullptr;
}

// "A/B/C": the shown object A, then B anywhere below it, then C anywhere below B.
engine::SceneObject* Resolve(std::string_view path) {
  // For "MenuWindow/BtnBack" slash is 10, so Find gets "MenuWindow"; the loop then cuts path to
  // "BtnBack", finds no further slash and ends after one search below. Without a slash, substr
  // takes the whole path. A step that finds nothing leaves `at` null, which ends the loop and is
  // the result.
  std::size_t slash = path.find('/');
  engine::SceneObject* at = engine::SceneObject::Find(path.substr(0, slash));
  while (at && slash != std::string_view::npos) {
    path = path.substr(slash + 1);
    slash = path.find('/');
    at = Below(*at, path.substr(0, slash));
  }
  return at;
}

// How many objects of that name exist, shown or not, at or below `at`.
int CountNamed(const engine::SceneObject& at, std::string_view name) {
  // A destroyed object drops out of the count together with everything below it.
  if (at.IsDestroyed()) return 0;
  int n = at.Name() == name ? 1 : 0;
  for (const engine::SceneObject* child : at.GetPlacement().Children()) n += CountNamed(*child, name);
  return n;
}

// Fingers the script moves on its own; the script's "tap" and "click" use this one.
constexpr int kTapFinger = 0;

}  // namespace

std::vector<InputCommand> ScriptedInput::Parse(std::string_view text) {
  // Editors that save UTF-8 with a byte-order mark put it before the first command.
  static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<InputCommand> out;
  int line = 0;
  std::size_t pos = 0;
  // The test is <= because pos moves one past each line's end. "quit\n" has size 5: the first pass
  // leaves pos at 5, a second reads an empty line and sets pos to 6, which ends the loop.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    ++line;
    // The comment is cut before the words are split, so even the text of `log` cannot contain a
    // "#".
    if (auto hash = raw.find('#'); hash != std::string_view::npos) raw = raw.substr(0, hash);
    // Files with Windows line endings leave a carriage return here, which would otherwise become
    // part of the last word.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::vector<std::string_view> w = Words(raw);
    if (w.empty()) continue;
    auto it = Commands().find(w[0]);
    if (it == Commands().end()) Refuse(line, "unknown command '" + std::string(w[0]) + "'");
    InputCommand c;
    c.kind = it->second.kind;
    c.line = line;
    // w also holds the command itself, hence n + 1. Each shape calls this before it indexes w, so
    // w[1] and later words exist when read.
    auto need = [&](std::size_t n, const char* usage) {
      if (w.size() != n + 1) Refuse(line, std::string(w[0]) + " takes " + usage);
    };
    switch (it->second.shape) {
      case Shape::Frames:
        need(1, "a frame count");
        c.frames = Count(w[1], line, "the frame count", 0);
        break;
      case Shape::Position:
        need(2, "X Y");
        c.from = c.to = Point(w[1], w[2], line);
        break;
      case Shape::FingerPosition:
        need(3, "FINGER X Y");
        c.finger = Count(w[1], line, "the finger", 0);
        c.from = c.to = Point(w[2], w[3], line);
        break;
      case Shape::Drag:
        need(6, "FINGER X1 Y1 X2 Y2 FRAMES");
        c.finger = Count(w[1], line, "the finger", 0);
        c.from = Point(w[2], w[3], line);
        c.to = Point(w[4], w[5], line);
        // At least one frame, because StepFrame divides by this count.
        c.frames = Count(w[6], line, "the frame count", 1);
        break;
      case Shape::Word:
        need(1, "one name");
        c.text = std::string(w[1]);
        break;
      case Shape::WordFrames:
        need(2, c.kind == Kind::ExpectPref ? "KEY VALUE" : c.kind == Kind::ExpectCount ? "NAME COUNT" : "NAME FRAMES");
        c.text = std::string(w[1]);
        // A preference may be negative, so its value is parsed without the lower bound that counts
        // and frame limits have. All three share the frames field.
        c.frames = c.kind == Kind::ExpectPref    ? Number<int>(w[2], line, "the value")
                   : c.kind == Kind::ExpectCount ? Count(w[2], line, "the count", 0)
                                                 : Count(w[2], line, "the frame count", 0);
        break;
      case Shape::Rest: {
        // Taken from the raw line rather than the split words, so blanks inside the message
        // survive: "log  a  b " gives "a  b". The first word is also the first match of find, so
        // the cut falls right after the command.
        std::string_view rest = raw.substr(raw.find(w[0]) + w[0].size());
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
        c.text = std::string(rest);
        break;
      }
      case Shape::None:
        need(0, "nothing");
        break;
    }
    // Checked while parsing, so a misspelt key refuses the script at the start and Run can convert
    // the name again without a test.
    if ((c.kind == Kind::Key || c.kind == Kind::KeyDown || c.kind == Kind::KeyUp) &&
        engine::KeyFromName(c.text) == engine::Key::None)
      Refuse(line, "unknown key '" + c.text + "'");
    out.push_back(std::move(c));
  }
  return out;
}

ScriptedInput ScriptedInput::FromFile(const std::string& path) {
  std::error_code ec;
  // Tested first because some systems let a folder be opened as a stream and fail only on reading.
  // With ec passed, a missing path does not throw here but falls through to the open check below.
  if (std::filesystem::is_directory(path, ec))
    throw engine::Exception("input script " + path + " is a folder, not a script file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw engine::Exception("input script " + path + " cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  // Only a real read error sets bad() on the input. An empty file sets the fail bit on `text`
  // instead, so it passes and gives a script without commands.
  if (in.bad()) throw engine::Exception("input script " + path + " cannot be read");
  return ScriptedInput(Parse(text.str()));
}

ScriptedInput::ScriptedInput(std::vector<InputCommand> commands) : commands_(std::move(commands)) {}

void ScriptedInput::Attach(engine::World& world) {
  world.FrameStartHooks().Add<&ScriptedInput::StepFrame>(this);
  engine::Input::Install(world);  // after the script, so that this frame's feed is sampled this frame
}

void ScriptedInput::Detach(engine::World& world) { world.FrameStartHooks().Remove<&ScriptedInput::StepFrame>(this); }

void ScriptedInput::Fail(const InputCommand& c, const std::string& why) {
  ++failures_;
  engine::Debug::LogError("input: line " + std::to_string(c.line) + ": " + why);
}

// Held fingers advance before new commands run, so a finger put down in this frame takes its first
// step in the next one and the game has a frame in which to see it down.
void ScriptedInput::StepFrame() {
  // Fingers in flight first: a tap lifts, a drag takes its next step. One pass that keeps the fingers still
  // moving in their order, so a frame with many taps costs time in proportion to them.
  std::erase_if(held_, [](Held& h) {
    // A drag from x = 100 to x = 200 over 4 frames goes down at 100, moves to 125, 150 and 175 on
    // the next three frames, then moves to 200 and lifts there on the fourth.
    ++h.done;
    float t = static_cast<float>(h.done) / static_cast<float>(h.frames);
    engine::Vector2 at{h.from.x + (h.to.x - h.from.x) * t, h.from.y + (h.to.y - h.from.y) * t};
    if (h.done < h.frames) {
      engine::Input::TouchMove(h.finger, at);
      return false;
    }
    // A tap starts and ends at the same point, so it lifts without a move; a drag must reach its
    // end point before the lift.
    if (h.to.x != h.from.x || h.to.y != h.from.y) engine::Input::TouchMove(h.finger, at);
    engine::Input::TouchUp(h.finger, at);
    return true;
  });
  // Commands share this frame until Run returns false; next_ then stays put and the same command
  // is tried again next frame with its waited_ count kept.
  while (next_ < commands_.size() && Run(commands_[next_])) {
    ++next_;
    waited_ = 0;
  }
}

bool ScriptedInput::Run(const InputCommand& c) {
  using engine::Input;
  const std::string& status = core::ApplicationStatusManager::s_currentAppStatusName;
  switch (c.kind) {
    case Kind::Wait:
      // A `wait 2` reached in frame 10 returns false in frames 10 and 11 and true in frame 12,
      // where the next command runs. `wait 0` passes at once.
      if (waited_ < c.frames) {
        ++waited_;
        return false;
      }
      return true;
    case Kind::Tap:
      Input::TouchDown(kTapFinger, c.from);
      // One frame in flight: the next StepFrame lifts this finger before it runs further commands.
      held_.push_back(Held{kTapFinger, c.from, c.from, 1, 0});
      return true;
    case Kind::Down:
      Input::TouchDown(c.finger, c.from);
      return true;
    case Kind::Move:
      Input::TouchMove(c.finger, c.from);
      return true;
    case Kind::Up:
      Input::TouchUp(c.finger, c.from);
      return true;
    case Kind::Drag:
      Input::TouchDown(c.finger, c.from);
      held_.push_back(Held{c.finger, c.from, c.to, c.frames, 0});
      return true;
    case Kind::Click: {
      // The path is resolved when the command runs, so it can name an element that earlier
      // commands caused to appear.
      engine::SceneObject* target = Resolve(c.text);
      auto* rect = target ? target->GetComponent<engine::RectTransform>() : nullptr;
      if (!rect) {
        Fail(c, "click: no shown UI element " + c.text);
        return true;
      }
      engine::Rect r = rect->WorldRect();
      // A rectangle at (100, 50) of size 200 by 80 is tapped at (200, 90).
      engine::Vector2 centre{r.x + r.width / 2, r.y + r.height / 2};
      Input::TouchDown(kTapFinger, centre);
      held_.push_back(Held{kTapFinger, centre, centre, 1, 0});
      return true;
    }
    case Kind::Press: {
      engine::SceneObject* target = Resolve(c.text);
      auto* button = target ? target->GetComponent<engine::Button>() : nullptr;
      if (!button)
        Fail(c, "press: no shown button " + c.text);
      else
        button->Press();
      return true;
    }
    // Both halves are fed in the same frame; `keydown` and `keyup` with a `wait` between them hold
    // a key for longer.
    case Kind::Key:
      Input::PressKey(engine::KeyFromName(c.text));
      Input::ReleaseKey(engine::KeyFromName(c.text));
      return true;
    case Kind::KeyDown:
      Input::PressKey(engine::KeyFromName(c.text));
      return true;
    case Kind::KeyUp:
      Input::ReleaseKey(engine::KeyFromName(c.text));
      return true;
    case Kind::UntilStatus:
      if (status == c.text) return true;
      // The status is tested before the limit, so `until-status NAME 3` looks at it in up to four
      // frames, and a limit of 0 looks once. Running out of frames counts a failure but still
      // returns true, so the script moves on.
      if (waited_ >= c.frames) {
        Fail(c, "status is " + status + ", not " + c.text + ", after " + std::to_string(c.frames) + " frames");
        return true;
      }
      ++waited_;
      return false;
    case Kind::ExpectStatus:
      if (status != c.text) Fail(c, "status is " + status + ", not " + c.text);
      return true;
    case Kind::ExpectActive:
      if (engine::SceneObject* o = Resolve(c.text); !o || !o->ActiveInHierarchy()) Fail(c, c.text + " is not shown");
      return true;
    case Kind::ExpectInactive:
      // An object that cannot be found passes as not shown, whereas expect-active fails for it.
      if (engine::SceneObject* o = Resolve(c.text); o && o->ActiveInHierarchy()) Fail(c, c.text + " is shown");
      return true;
    case Kind::ExpectPref: {
      // GetInt falls back to 0 here, so without this check an absent key would satisfy an expected
      // value of 0.
      const bool has = engine::PlayerPrefs::HasKey(c.text);
      const int stored = engine::PlayerPrefs::GetInt(c.text, 0);
      if (!has || stored != c.frames)
        Fail(c, "preference " + c.text + " is " + (has ? std::to_string(stored) : std::string("absent")) + ", not " +
                    std::to_string(c.frames));
      return true;
    }
    case Kind::ExpectCount: {
      int n = 0;
      // Counts from every root rather than through Resolve, which starts from a shown object and
      // returns just one match.
      for (const engine::SceneObject* root : engine::World::Current().RootObjects()) n += CountNamed(*root, c.text);
      if (n != c.frames)
        Fail(c, std::to_string(n) + " objects named " + c.text + ", not " + std::to_string(c.frames));
      return true;
    }
    case Kind::Log:
      engine::Debug::Log("input: " + c.text);
      return true;
    // Returns true like a finished command, so commands written after `quit` can still run in this
    // same frame.
    case Kind::Quit:
      engine::Application::Quit();
      return true;
  }
  return true;
}

}  // namespace game
