/*
 * Feeds key, mouse and touch events into the static Input class and checks what a game reads back.
 * The tests work in the same order: feed events, step a world, then read, because fed events show
 * up in the readings with the next step. Input's state is shared by the whole process, so both
 * fixtures reset it around each test. The UI tests step a world that holds a canvas and count
 * button clicks from the same events. The last test takes a whole frame as a value, puts it back
 * and installs a callback that supplies frames.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "tests/engine/ui_fixture.h"

namespace {

using engine::Input;
using engine::Key;
using engine::MouseButton;
using engine::TouchPhase;
using engine::Vector2;

class InputTest : public ::testing::Test {
 protected:
  // The emulation tests leave their switches off, so later tests that expect a finger from the
  // mouse depend on these resets.
  InputTest() { Input::Reset(); }
  ~InputTest() override { Input::Reset(); }
  void Frame() { world.Step(1.0f / 30); }

  // Phases come in the order of the touch list, so one comparison checks both how many touches
  // there are and what each is doing.
  std::vector<TouchPhase> Phases() const {
    std::vector<TouchPhase> out;
    for (const auto& t : Input::Touches()) out.push_back(t.phase);
    return out;
  }

  // Members are built before the constructor body and destroyed after the destructor body, so both
  // resets run while this world exists.
  engine::World world;
};

TEST_F(InputTest, KeysGoDownHeldUpAndAQuickTapGivesBothEdgesInOneFrame) {
  Input::PressKey(Key::R);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(Key::R));
  EXPECT_TRUE(Input::GetKey(Key::R));
  // No event is fed before this step: the down edge lasts one frame, while the held state stays
  // until the release.
  Frame();
  EXPECT_FALSE(Input::GetKeyDown(Key::R));
  EXPECT_TRUE(Input::GetKey(Key::R));
  Input::ReleaseKey(Key::R);
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(Key::R));
  EXPECT_FALSE(Input::GetKey(Key::R));

  // Pressed and released between two frames: the frame still sees the press.
  Input::PressKey(Key::E);
  Input::ReleaseKey(Key::E);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(Key::E));
  EXPECT_TRUE(Input::GetKeyUp(Key::E));
  EXPECT_FALSE(Input::GetKey(Key::E));
  Frame();
  EXPECT_FALSE(Input::GetKeyDown(Key::E));
  EXPECT_FALSE(Input::GetKeyUp(Key::E));
}

TEST_F(InputTest, KeyNamesRoundTripAndUnknownNamesAreNone) {
  for (Key k : {Key::A, Key::Z, Key::Digit0, Key::Digit9, Key::F1, Key::F12, Key::Escape, Key::Space, Key::Return})
    EXPECT_EQ(engine::KeyFromName(engine::KeyName(k)), k) << engine::KeyName(k);
  EXPECT_EQ(engine::KeyFromName("NoSuchKey"), Key::None);
  EXPECT_FALSE(Input::GetKey(Key::None));
  EXPECT_FALSE(Input::GetKeyDown(static_cast<Key>(9999)));  // out of range reads as not pressed

  // Codes outside the known keys and buttons are dropped, not written anywhere.
  Input::PressKey(static_cast<Key>(9999));
  Input::PressKey(Key::None);
  Input::PressMouse(static_cast<MouseButton>(7));
  Frame();
  // Button 7 must not turn into an emulated finger either, hence the touch count next to the key
  // checks.
  EXPECT_FALSE(Input::AnyKey());
  EXPECT_FALSE(Input::AnyKeyDown());
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, MouseDragBecomesFingerZeroWithPhasesAndDeltas) {
  // The pointer is placed before the press, so the finger begins at (100, 50) and the next move is
  // measured from there.
  Input::MoveMouse({100, 50});
  Input::PressMouse(MouseButton::Left);
  Frame();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).position, (Vector2{100, 50}));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));

  // The delta is new minus old position: 130 - 100 = 30 and 40 - 50 = -10.
  Input::MoveMouse({130, 40});
  Frame();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{30, -10}));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButtonDown(0));

  Frame();
  EXPECT_EQ(Phases(), std::vector<TouchPhase>{TouchPhase::Stationary});
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{0, 0}));

  Input::ReleaseMouse(MouseButton::Left);
  Frame();
  EXPECT_EQ(Phases(), std::vector<TouchPhase>{TouchPhase::Ended});
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // An ended finger is listed for one frame and then leaves. Reading an index past the end of the
  // list throws instead of returning an empty touch.
  Frame();
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_THROW(Input::GetTouch(0), engine::Exception);
}

// A key tapped within one frame shows both edges at once, but a touch has a single phase per
// frame, so the same tap is spread over two: Began first, Ended held back until the next step.
TEST_F(InputTest, AClickWithinOneFrameIsBeganThenEnded) {
  Input::MoveMouse({10, 10});
  Input::PressMouse(MouseButton::Left);
  Input::ReleaseMouse(MouseButton::Left);
  Frame();
  EXPECT_EQ(Phases(), std::vector<TouchPhase>{TouchPhase::Began});
  Frame();
  EXPECT_EQ(Phases(), std::vector<TouchPhase>{TouchPhase::Ended});
  Frame();
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, RightButtonIsASecondFingerAndOnlyTheLastPressedFollowsThePointer) {
  Input::MoveMouse({10, 10});
  Input::PressMouse(MouseButton::Left);
  Frame();
  Input::PressMouse(MouseButton::Right);
  Frame();
  ASSERT_EQ(Input::TouchCount(), 2);
  // GetTouch takes a position in the list, not a finger id. They happen to agree here; at the end
  // of this test finger 1 sits at index 0.
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);

  // The left button is still down, yet just the finger pressed last moves: x goes from 10 to 60, a
  // delta of 50.
  Input::MoveMouse({60, 10});
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);  // finger 0 stays where it was
  EXPECT_EQ(Input::GetTouch(0).position, (Vector2{10, 10}));
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(1).deltaPosition, (Vector2{50, 0}));

  // With Control held, the left button is finger 1 as well.
  Input::ReleaseMouse(MouseButton::Right);
  Input::ReleaseMouse(MouseButton::Left);
  // The first step reports the released fingers as ended and the second drops them, so the next
  // press starts from an empty list.
  Frame();
  Frame();
  Input::PressKey(Key::LeftControl);
  Input::PressMouse(MouseButton::Left);
  Frame();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
}

TEST_F(InputTest, EmulationSwitchesTurnTheTranslationsOff) {
  Input::SetMouseTouchEmulation(false);
  Input::PressMouse(MouseButton::Left);
  Frame();
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  // Button 0 has to be up again before the touch below, or its press would give no new down edge.
  Input::ReleaseMouse(MouseButton::Left);
  Frame();

  // A real touch drives the pointer and button 0 unless that is switched off too.
  Input::TouchDown(5, {200, 300});
  Frame();
  EXPECT_EQ(Input::MousePosition(), (engine::Vector3{200, 300, 0}));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  Input::TouchMove(5, {210, 300});
  Frame();
  EXPECT_EQ(Input::MousePosition().x, 210);
  Input::TouchUp(5, {210, 300});
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));

  // With this switch off the touch is still listed, but it no longer holds button 0.
  Input::SetTouchMouseEmulation(false);
  Input::TouchDown(6, {1, 1});
  Frame();
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::TouchCount(), 1);
}

TEST_F(InputTest, RealTouchesKeepTheirIdsAndCanceledOnesLeave) {
  Input::TouchDown(3, {1, 2});
  Input::TouchDown(8, {5, 6});
  Frame();
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 8);
  // The canceled finger is still listed in the coming frame, with phase Canceled. One step later
  // it is gone and finger 8 is the sole entry.
  Input::TouchCancel(3);
  Input::TouchMove(8, {5, 9});
  Frame();
  EXPECT_EQ(Phases(), (std::vector<TouchPhase>{TouchPhase::Canceled, TouchPhase::Moved}));
  Frame();
  EXPECT_EQ(Phases(), std::vector<TouchPhase>{TouchPhase::Stationary});
  // Fingers that are still down end as Canceled here, not as Ended.
  Input::ReleaseAll();
  Frame();
  EXPECT_EQ(Phases(), std::vector<TouchPhase>{TouchPhase::Canceled});
}

TEST_F(InputTest, InjectedTouchesReplaceOneFrame) {
  // The touch is reported as given: its delta of 4 is read back although no earlier position
  // exists to derive it from.
  Input::InjectTouches({{7, {1, 1}, {4, 0}, 0.1f, TouchPhase::Moved, 1}});
  Frame();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition.x, 4);
  Frame();
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, ANewWorldStartsWithNothingHeld) {
  Input::PressKey(Key::A);
  Frame();
  ASSERT_TRUE(Input::GetKey(Key::A));
  engine::World other;
  Input::PressKey(Key::B);  // the first feed into the new world installs the hook afresh
  other.Step(1.0f / 30);
  EXPECT_FALSE(Input::GetKey(Key::A));
  EXPECT_TRUE(Input::GetKeyDown(Key::B));
}

TEST_F(InputTest, ANewWorldThatOnlyReadsDoesNotSeeTheOldWorldsKeys) {
  Input::PressKey(Key::R);
  Frame();
  ASSERT_TRUE(Input::GetKeyDown(Key::R));
  engine::World other;  // nothing fed here: a developer key read each frame must not fire for ever
  // Several steps, since a stale down edge would show up again in each of them.
  for (int i = 0; i < 3; ++i) {
    other.Step(1.0f / 30);
    EXPECT_FALSE(Input::GetKeyDown(Key::R));
    EXPECT_FALSE(Input::GetKey(Key::R));
  }
}

// The UI sees each touch as a pointer, and a click on a button does not take the touch away from the game.
class InputUiTest : public ui_test::UiFixture {
 protected:
  InputUiTest() { Input::Reset(); }
  ~InputUiTest() override { Input::Reset(); }
};

TEST_F(InputUiTest, AMouseClickClicksAButtonAndTheTouchStaysListed) {
  auto& button_object = Element(canvas_object, "Btn", 100, 100, 200, 50);
  auto& button = button_object.AddComponent<engine::Button>();
  int clicks = 0;
  button.onClick.Add([&] { ++clicks; });

  Input::MoveMouse({150, 120});
  Input::PressMouse(MouseButton::Left);
  world.Step(1.0f / 30);
  EXPECT_EQ(Input::TouchCount(), 1);
  // The press alone does not click; the count rises in the frame that sees the release over the
  // button.
  EXPECT_EQ(clicks, 0);
  Input::ReleaseMouse(MouseButton::Left);
  world.Step(1.0f / 30);
  EXPECT_EQ(clicks, 1);
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);

  // A press outside the button and a release over it is no click.
  Input::MoveMouse({500, 400});
  Input::PressMouse(MouseButton::Left);
  world.Step(1.0f / 30);
  Input::MoveMouse({150, 120});
  Input::ReleaseMouse(MouseButton::Left);
  world.Step(1.0f / 30);
  // One step more than the release needs, so that a click arriving late would be counted too.
  world.Step(1.0f / 30);
  EXPECT_EQ(clicks, 1);
}

// With emulation off no touch is listed, but the UI still gets the mouse and the button is
// clicked.
TEST_F(InputUiTest, WithoutTouchesTheMouseIsPointerMinusOne) {
  Input::SetMouseTouchEmulation(false);
  auto& button_object = Element(canvas_object, "Btn", 0, 0, 100, 100);
  auto& button = button_object.AddComponent<engine::Button>();
  int clicks = 0;
  button.onClick.Add([&] { ++clicks; });
  Input::MoveMouse({50, 50});
  Input::PressMouse(MouseButton::Left);
  world.Step(1.0f / 30);
  Input::ReleaseMouse(MouseButton::Left);
  world.Step(1.0f / 30);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Input::TouchCount(), 0);
}

}  // namespace

// A frame's picture taken and put back: what the developer recorder keeps and its replay restores.
TEST_F(InputTest, AFramePictureReplacesTheFrameAndASourceRunsBeforeTheUi) {
  Input::PressKey(Key::A);
  Input::MoveMouse({30, 40});
  Input::PressMouse(MouseButton::Left);
  Frame();
  // Held by value, so the picture outlives the Reset below.
  const engine::InputFrame taken = Input::CurrentFrame();
  EXPECT_FALSE(taken.Idle());
  EXPECT_EQ(taken.down, std::vector<Key>{Key::A});
  EXPECT_EQ(taken.buttonsDown, 1);
  ASSERT_EQ(taken.touches.size(), 1u);  // the emulated finger

  // Reset and an idle step clear the live state, so what is read after ReplaceFrame can come only
  // from the picture.
  Input::Reset();
  Frame();
  EXPECT_TRUE(Input::CurrentFrame().Idle());
  // Takes effect at once: the checks below read it without another step.
  Input::ReplaceFrame(taken);
  EXPECT_TRUE(Input::GetKeyDown(Key::A));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::MousePosition().x, 30);
  EXPECT_TRUE(Input::CurrentFrame() == taken);

  // A source puts its own frame in place of the live one, every frame.
  int calls = 0;
  Input::SetFrameSource([&] {
    ++calls;
    engine::InputFrame idle;
    idle.mouse = {5, 6};
    Input::ReplaceFrame(idle);
  });
  // A live touch is fed on purpose. The source runs during the step and its idle frame wins, so
  // neither this finger nor key A from the earlier picture remains.
  Input::TouchDown(2, {100, 100});
  Frame();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Input::TouchCount(), 0) << "the live finger is replaced";
  EXPECT_FALSE(Input::GetKey(Key::A));
  EXPECT_EQ(Input::MousePosition().y, 6);
  // The source refers to the local counter, so it must be removed before the test returns. The
  // checks since it was installed are EXPECTs, which do not return early on failure.
  Input::SetFrameSource(nullptr);
}
