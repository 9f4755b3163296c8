/*
 * Queues fed key, mouse and touch events and folds them, once a frame, into one static State that
 * the readers query. Sample is the frame step: it clears the one-frame edges and the scroll,
 * applies the queue in feed order, builds the touch list from the live contacts, lets injected
 * touches or a replay override the result, and then passes the pointers to the UI. Feeding and
 * most reading first go through Fresh, which installs Sample on the current world and wipes the
 * State for a world that lacks it. Nothing may therefore be stored before that check, or the wipe
 * would take it.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <string>

#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/ui/ui_event_system.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);
constexpr int kButtons = 3;

// One queued feed call. For Scroll, `position` holds the wheel delta rather than a place.
struct Event {
  enum class Kind : std::uint8_t { KeyPress, KeyRelease, Move, Press, Release, Scroll, Down, Drag, Up, Cancel };
  Kind kind;
  int code = 0;  // key, button or finger id
  Vector2 position{};
};

// A finger on the glass (or an emulated one), between its press and the frame that reports its end.
struct Contact {
  // Not unique by itself: a real finger and an emulated one may share an id, so lookups match
  // `emulated` as well.
  int id = 0;
  Vector2 position{};
  Vector2 reported{};    // position in the last frame's list
  double changed = 0;    // unscaled time of the last reported change
  bool emulated = false; // made from the mouse
  bool began = true;     // not yet reported
  bool ended = false;
  bool canceled = false;
  bool gone = false;     // its end was reported: it leaves the list
};

struct State {
  // Frame state.
  std::bitset<kKeyCount> held, down, up;
  std::array<bool, kButtons> button_held{}, button_down{}, button_up{};
  Vector2 mouse{};
  Vector2 scroll{};
  std::vector<Touch> touches;
  // Between frames.
  std::vector<Event> pending;
  std::vector<Contact> contacts;
  // Set for one frame only: Sample moves the list out and empties the optional. An empty list that
  // was injected still counts, and gives a frame without touches.
  std::optional<std::vector<Touch>> injected;
  // -1 while the button drives no finger.
  std::array<int, kButtons> emulated_finger{-1, -1, -1};  // finger driven by each button
  int touch_mouse_finger = -1;                            // the real touch that drives the pointer
  // Switches.
  bool mouse_touch = true;
  bool touch_mouse = true;
  // The world and frame last checked for the sampling hook (see Fresh).
  const World* checked_world = nullptr;
  std::int64_t checked_frame = -1;
  Vector2 fed_mouse{};  // the pointer as last given to the UI
  std::function<void()> frame_source;  // a replay's frames
};

State& S() {
  static State s;
  return s;
}

// A key out of range lands on slot 0, that of Key::None. ValidKey keeps that slot from being set,
// so such a key reads as not held.
std::size_t KeyIndex(Key key) {
  auto i = static_cast<std::size_t>(key);
  return i < kKeyCount ? i : 0;
}

bool ValidButton(int b) { return b >= 0 && b < kButtons; }

// Contacts that have ended are passed over though they may still be in the list. Down, Up, Down of
// finger 3 between two frames thus makes two contacts, and the first still gets to report its end.
Contact* FindLive(int id, bool emulated) {
  for (auto& c : S().contacts)
    if (c.id == id && c.emulated == emulated && !c.ended && !c.canceled) return &c;
  return nullptr;
}

// Readers and feeders make sure the current world samples input: a world made after the last one that did
// starts from nothing held, instead of reading what the old world left behind. Checked once a frame.
void Fresh() {
  World* w = World::TryCurrent();
  if (!w) return;
  auto& s = S();
  const std::int64_t frame = Time::FrameCount();
  if (s.checked_world == w && s.checked_frame == frame) return;
  // Must run before the two marks below are set, since a first install resets the State and would
  // clear them.
  Input::Install(*w);
  s.checked_world = w;
  s.checked_frame = frame;
}

void Enqueue(Event e) {
  // Comes before the push: installing on a new world empties `pending`, and the event would be
  // lost with it.
  Fresh();
  S().pending.push_back(e);
}

void ButtonPress(int b) {
  auto& s = S();
  // A repeated press while held gives no second down edge; ButtonRelease likewise ignores a button
  // that is not held.
  if (s.button_held[b]) return;
  s.button_held[b] = true;
  s.button_down[b] = true;
}

void ButtonRelease(int b) {
  auto& s = S();
  if (!s.button_held[b]) return;
  s.button_held[b] = false;
  s.button_up[b] = true;
}

void ContactDown(int id, Vector2 p, bool emulated) {
  // A second Down for a finger already on the glass only moves it, so one finger never has two
  // live contacts.
  if (Contact* c = FindLive(id, emulated)) {
    c->position = p;
    return;
  }
  S().contacts.push_back(Contact{id, p, p, Time::UnscaledTime(), emulated});
}

// Only marks the contact. BuildTouches removes it, once the end has been in a frame's list.
void ContactEnd(int id, bool emulated, bool cancel) {
  if (Contact* c = FindLive(id, emulated)) (cancel ? c->canceled : c->ended) = true;
}

// ---- mouse -> touches ----

void EmulatedPress(int b) {
  auto& s = S();
  // The switch is looked at on the press alone, so a finger already down still moves and lifts
  // after emulation is turned off.
  if (!s.mouse_touch || b == static_cast<int>(MouseButton::Middle) || s.emulated_finger[b] >= 0) return;
  // Sees the keys as folded so far: a Control press fed before the button in the same gap counts,
  // one fed after it does not.
  bool control = s.held[KeyIndex(Key::LeftControl)] || s.held[KeyIndex(Key::RightControl)];
  int finger = (b == static_cast<int>(MouseButton::Right) || control) ? 1 : 0;
  // With Control held, left takes finger 1; a right press then finds 1 in use and drives no
  // finger.
  for (int other : s.emulated_finger)
    if (other == finger) return;  // that finger is already held by the other button
  s.emulated_finger[b] = finger;
  ContactDown(finger, s.mouse, true);
}

void EmulatedRelease(int b) {
  auto& s = S();
  if (s.emulated_finger[b] < 0) return;
  ContactEnd(s.emulated_finger[b], true, false);
  s.emulated_finger[b] = -1;
}

void EmulatedMove() {
  // The finger pressed last follows the pointer; earlier ones stay put.
  auto& s = S();
  // Contacts stand in press order, so the search runs from the back. With left holding finger 0
  // and right holding finger 1, a move drags 1; after right is released, the next move takes
  // finger 0 to the pointer.
  for (auto it = s.contacts.rbegin(); it != s.contacts.rend(); ++it)
    if (it->emulated && !it->ended && !it->canceled) {
      it->position = s.mouse;
      return;
    }
}

// ---- the feed, folded into the frame ----

void Apply(const Event& e) {
  auto& s = S();
  using K = Event::Kind;
  switch (e.kind) {
    case K::KeyPress:
      // Key repeat from a device gives no new down edge, because the key is already held.
      if (!s.held[KeyIndex(Key(e.code))]) {
        s.held[KeyIndex(Key(e.code))] = true;
        s.down[KeyIndex(Key(e.code))] = true;
      }
      break;
    case K::KeyRelease:
      if (s.held[KeyIndex(Key(e.code))]) {
        s.held[KeyIndex(Key(e.code))] = false;
        s.up[KeyIndex(Key(e.code))] = true;
      }
      break;
    case K::Move:
      // Set first, as EmulatedMove copies the pointer from here.
      s.mouse = e.position;
      EmulatedMove();
      break;
    case K::Press:
      ButtonPress(e.code);
      EmulatedPress(e.code);
      break;
    case K::Release:
      ButtonRelease(e.code);
      EmulatedRelease(e.code);
      break;
    case K::Scroll:
      // Adds up over the gap: wheel steps of 1 and 2 read as 3 in the frame.
      s.scroll.x += e.position.x;
      s.scroll.y += e.position.y;
      break;
    case K::Down:
      ContactDown(e.code, e.position, false);
      // The pointer belongs to this finger until it lifts or is cancelled; other fingers already
      // down do not inherit it, only a later Down can. The state is set directly, without
      // EmulatedPress, so a real touch does not come back as an emulated one.
      if (s.touch_mouse && s.touch_mouse_finger < 0) {
        s.touch_mouse_finger = e.code;
        s.mouse = e.position;
        ButtonPress(0);
      }
      break;
    case K::Drag:
      if (Contact* c = FindLive(e.code, false)) c->position = e.position;
      if (s.touch_mouse_finger == e.code) s.mouse = e.position;
      break;
    case K::Up:
    case K::Cancel:
      // The final position has to be stored before ContactEnd, after which FindLive no longer
      // finds the contact. A Cancel carries no position, so the last known one stays.
      if (Contact* c = FindLive(e.code, false); c && e.kind == K::Up) c->position = e.position;
      ContactEnd(e.code, false, e.kind == K::Cancel);
      if (s.touch_mouse_finger == e.code) {
        if (e.kind == K::Up) s.mouse = e.position;
        ButtonRelease(0);
        s.touch_mouse_finger = -1;
      }
      break;
  }
}

void BuildTouches() {
  auto& s = S();
  s.touches.clear();
  const double now = Time::UnscaledTime();
  for (auto& c : s.contacts) {
    Touch t;
    t.fingerId = c.id;
    t.position = c.position;
    if (c.began) {
      t.phase = TouchPhase::Began;
      c.began = false;  // an end that came with it is reported next frame
      c.changed = now;
    } else {
      // Measured from the last reported position, so several moves become one: reported at x 10,
      // moved to 15 and then 20, gives a delta of 10. A finger that moves away and back within the
      // gap is Stationary.
      t.deltaPosition = {c.position.x - c.reported.x, c.position.y - c.reported.y};
      bool moved = t.deltaPosition.x != 0 || t.deltaPosition.y != 0;
      // An end outranks movement, but the delta is already filled in, so the last stretch before
      // lifting is not lost.
      t.phase = c.canceled ? TouchPhase::Canceled
                : c.ended  ? TouchPhase::Ended
                : moved    ? TouchPhase::Moved
                           : TouchPhase::Stationary;
      // Taken before `changed` is updated. With the last change at 2.0 s, a Stationary frame at
      // 2.1 reads 0.1 and a Moved one at 2.3 reads 0.3.
      t.deltaTime = static_cast<float>(now - c.changed);
      if (t.phase != TouchPhase::Stationary) c.changed = now;
      // Not reached in the Began frame, which is what keeps a short tap in the list for its second
      // frame.
      c.gone = c.ended || c.canceled;
    }
    c.reported = c.position;
    s.touches.push_back(t);
  }
  std::erase_if(s.contacts, [](const Contact& c) { return c.gone; });
}

void FeedUi() {
  World* world = World::TryCurrent();
  if (!world) return;
  auto& s = S();
  if (s.touches.empty()) {
    const bool moved = s.mouse.x != s.fed_mouse.x || s.mouse.y != s.fed_mouse.y;
    const bool wheel = s.scroll.x != 0 || s.scroll.y != 0;
    // The up edge counts too, so that the UI gets a sample with the button released. Quiet frames
    // skip the component search below.
    if (!moved && !wheel && !s.button_held[0] && !s.button_up[0]) return;  // nothing for the UI to hear
  }
  EventSystem* events = world->FindComponent<EventSystem>();
  if (!events) return;
  Vector2 scroll = s.scroll;
  if (s.touches.empty()) {
    // Updated only when a sample is really given, so a move made while no EventSystem exists is
    // still noticed later.
    s.fed_mouse = s.mouse;
    events->Process(PointerSample{-1, s.mouse, s.button_held[0], scroll});
    return;
  }
  for (const auto& t : s.touches) {
    bool pressed = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    events->Process(PointerSample{t.fingerId, t.position, pressed, scroll});
    // The wheel goes with the first touch only; otherwise two fingers would scroll twice as far.
    scroll = {};
  }
}

// Indexed by the value of Key, so the order must match the enum and a new key needs its name at
// the same place.
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "None", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
    "U", "V", "W", "X", "Y", "Z", "Digit0", "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7",
    "Digit8", "Digit9", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "Escape",
    "Space", "Return", "Backspace", "Tab", "Delete", "LeftArrow", "RightArrow", "UpArrow", "DownArrow",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt"};

}  // namespace

// Exact match, letter case included. The search starts at 1 because "None" and unknown names give
// the same answer.
Key KeyFromName(std::string_view name) {
  for (std::size_t i = 1; i < kKeyNames.size(); ++i)
    if (kKeyNames[i] == name) return static_cast<Key>(i);
  return Key::None;
}

std::string_view KeyName(Key key) { return kKeyNames[KeyIndex(key)]; }

// ---- reading ----

// Every reader starts with Fresh(), through R().
static State& R() {
  Fresh();
  return S();
}

bool Input::GetKey(Key key) { return key != Key::None && R().held[KeyIndex(key)]; }
bool Input::GetKeyDown(Key key) { return key != Key::None && R().down[KeyIndex(key)]; }
bool Input::GetKeyUp(Key key) { return key != Key::None && R().up[KeyIndex(key)]; }
// R() runs first and does the world check, so the plain S() after it reads the same, current
// state.
bool Input::AnyKey() { return R().held.any() || std::ranges::any_of(S().button_held, [](bool b) { return b; }); }
bool Input::AnyKeyDown() { return R().down.any() || std::ranges::any_of(S().button_down, [](bool b) { return b; }); }

// The range check comes first and short-circuits, so a bad number never indexes the array.
bool Input::GetMouseButton(int b) { return ValidButton(b) && R().button_held[b]; }
bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && R().button_down[b]; }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && R().button_up[b]; }
// Braced initialisers are evaluated left to right, so R() has done its check before S() is read.
Vector3 Input::MousePosition() { return {R().mouse.x, S().mouse.y, 0}; }
Vector2 Input::MouseScrollDelta() { return R().scroll; }

int Input::TouchCount() { return static_cast<int>(R().touches.size()); }
// The reference points into the frame's own list and does not outlast the next Sample or
// ReplaceFrame; the same goes for the span from Touches.
const Touch& Input::GetTouch(int index) {
  const auto& t = R().touches;
  if (index < 0 || static_cast<std::size_t>(index) >= t.size())
    throw Exception("Index out of bounds: touch " + std::to_string(index) + " of " + std::to_string(t.size()));
  return t[static_cast<std::size_t>(index)];
}
std::span<const Touch> Input::Touches() { return R().touches; }

bool Input::MouseTouchEmulation() { return S().mouse_touch; }
// Needs no Fresh: Install carries both switches over its reset, so they can be set before a world
// exists.
void Input::SetMouseTouchEmulation(bool on) { S().mouse_touch = on; }
bool Input::TouchMouseEmulation() { return S().touch_mouse; }
void Input::SetTouchMouseEmulation(bool on) { S().touch_mouse = on; }

// ---- feeding ----

// Keys and buttons outside the known ones (a number read from a script) are dropped here, at the door.
static bool ValidKey(Key key) { return key != Key::None && static_cast<std::size_t>(key) < kKeyCount; }

void Input::PressKey(Key key) {
  if (ValidKey(key)) Enqueue({Event::Kind::KeyPress, static_cast<int>(key)});
}
void Input::ReleaseKey(Key key) {
  if (ValidKey(key)) Enqueue({Event::Kind::KeyRelease, static_cast<int>(key)});
}
void Input::MoveMouse(Vector2 p) { Enqueue({Event::Kind::Move, 0, p}); }
void Input::PressMouse(MouseButton b) {
  if (ValidButton(static_cast<int>(b))) Enqueue({Event::Kind::Press, static_cast<int>(b)});
}
void Input::ReleaseMouse(MouseButton b) {
  if (ValidButton(static_cast<int>(b))) Enqueue({Event::Kind::Release, static_cast<int>(b)});
}
void Input::ScrollMouse(Vector2 delta) { Enqueue({Event::Kind::Scroll, 0, delta}); }
void Input::TouchDown(int id, Vector2 p) { Enqueue({Event::Kind::Down, id, p}); }
void Input::TouchMove(int id, Vector2 p) { Enqueue({Event::Kind::Drag, id, p}); }
void Input::TouchUp(int id, Vector2 p) { Enqueue({Event::Kind::Up, id, p}); }
void Input::TouchCancel(int id) { Enqueue({Event::Kind::Cancel, id}); }

void Input::InjectTouches(std::vector<Touch> touches) {
  // As in Enqueue, the check comes first so that a reset cannot drop the list. A second call
  // before the next frame replaces the first.
  Fresh();
  S().injected = std::move(touches);
}

void Input::ReleaseAll() {
  auto& s = R();
  for (std::size_t k = 1; k < kKeyCount; ++k)
    if (s.held[k]) Enqueue({Event::Kind::KeyRelease, static_cast<int>(k)});
  for (int b = 0; b < kButtons; ++b)
    if (s.button_held[b]) Enqueue({Event::Kind::Release, b});
  // Emulated fingers are left out because the button releases above already end them. If a real
  // touch holds button 0, its Cancel finds the button up and adds no second edge.
  for (const auto& c : s.contacts)
    if (!c.emulated) Enqueue({Event::Kind::Cancel, c.id});
}

bool InputFrame::Idle() const {
  return held.empty() && down.empty() && up.empty() && buttonsHeld == 0 && buttonsDown == 0 && buttonsUp == 0 &&
         touches.empty() && scroll.x == 0 && scroll.y == 0;
}

// Floats are compared exactly, with no tolerance.
static bool SameTouch(const Touch& a, const Touch& b) {
  return a.fingerId == b.fingerId && a.position.x == b.position.x && a.position.y == b.position.y &&
         a.deltaPosition.x == b.deltaPosition.x && a.deltaPosition.y == b.deltaPosition.y &&
         a.deltaTime == b.deltaTime && a.phase == b.phase && a.tapCount == b.tapCount;
}

bool InputFrame::operator==(const InputFrame& o) const {
  // Key lists are compared in order, so the same keys listed differently make unequal frames;
  // CurrentFrame lists them in key order.
  return held == o.held && down == o.down && up == o.up && buttonsHeld == o.buttonsHeld &&
         buttonsDown == o.buttonsDown && buttonsUp == o.buttonsUp && mouse.x == o.mouse.x && mouse.y == o.mouse.y &&
         scroll.x == o.scroll.x && scroll.y == o.scroll.y &&
         std::ranges::equal(touches, o.touches, SameTouch);
}

InputFrame Input::CurrentFrame() {
  const auto& s = R();
  InputFrame f;
  for (std::size_t k = 1; k < kKeyCount; ++k) {
    if (s.held[k]) f.held.push_back(static_cast<Key>(k));
    if (s.down[k]) f.down.push_back(static_cast<Key>(k));
    if (s.up[k]) f.up.push_back(static_cast<Key>(k));
  }
  for (int b = 0; b < kButtons; ++b) {
    // Left and middle held give 1 | 4 = 5, which ReplaceFrame unpacks again by shifting.
    const auto bit = static_cast<std::uint8_t>(1u << b);
    if (s.button_held[b]) f.buttonsHeld |= bit;
    if (s.button_down[b]) f.buttonsDown |= bit;
    if (s.button_up[b]) f.buttonsUp |= bit;
  }
  f.mouse = s.mouse;
  f.scroll = s.scroll;
  f.touches = s.touches;
  return f;
}

// Overwrites only what readers see. Contacts and queued events stay, so the next Sample builds its
// touches from the feed again.
void Input::ReplaceFrame(const InputFrame& frame) {
  auto& s = R();
  s.held.reset();
  s.down.reset();
  s.up.reset();
  auto set = [](std::bitset<kKeyCount>& bits, const std::vector<Key>& keys) {
    for (Key k : keys)
      if (ValidKey(k)) bits[KeyIndex(k)] = true;
  };
  set(s.held, frame.held);
  set(s.down, frame.down);
  set(s.up, frame.up);
  for (int b = 0; b < kButtons; ++b) {
    s.button_held[b] = (frame.buttonsHeld >> b) & 1u;
    s.button_down[b] = (frame.buttonsDown >> b) & 1u;
    s.button_up[b] = (frame.buttonsUp >> b) & 1u;
  }
  s.mouse = frame.mouse;
  s.scroll = frame.scroll;
  s.touches = frame.touches;
}

void Input::Install(World& world) {
  const HandlerId id{nullptr, FunctionKeyOf<&Input::Sample>()};
  auto ids = world.FrameStartHooks().Ids();
  // A world that already has the hook keeps its state, which makes repeated calls harmless.
  if (std::find(ids.begin(), ids.end(), id) != ids.end()) return;
  // A new world starts with nothing held; the switches stay as they were set.
  auto& s = S();
  bool mouse_touch = s.mouse_touch, touch_mouse = s.touch_mouse;
  // Moved out because Reset overwrites the whole State, then put back. `s` stays valid throughout,
  // since Reset assigns into the same static object.
  auto source = std::move(s.frame_source);
  Reset();
  s.mouse_touch = mouse_touch;
  s.touch_mouse = touch_mouse;
  s.frame_source = std::move(source);
  world.FrameStartHooks().Add<&Input::Sample>();
}

// Also drops the replay source and the checked world. Hooks already on a world stay, so the next
// check finds them and resets nothing.
void Input::Reset() { S() = State{}; }

void Input::SetFrameSource(std::function<void()> source) { S().frame_source = std::move(source); }

void Input::Sample() {
  auto& s = S();
  s.down.reset();
  s.up.reset();
  s.button_down.fill(false);
  s.button_up.fill(false);
  s.scroll = {};
  auto events = std::move(s.pending);
  // A moved-from vector has no promised content, so it is emptied explicitly.
  s.pending.clear();
  for (const auto& e : events) Apply(e);
  BuildTouches();
  // Replaces the list after BuildTouches has run, so fed contacts still advance and age underneath
  // an injected frame.
  if (s.injected) {
    s.touches = std::move(*s.injected);
    s.injected.reset();
  }
  if (s.frame_source) {
    auto source = s.frame_source;  // it may replace itself
    source();
  }
  // Last, so the UI gets the touches as finally settled, injected ones included.
  FeedUi();
}

}  // namespace engine
