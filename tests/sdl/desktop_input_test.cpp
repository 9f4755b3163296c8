// The window's events as the engine's input, without a window: SDL events are plain data.
#include "engine/sdl/desktop_input.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/input/input.h"

namespace {

using engine::Input;
using engine::Key;
using engine::TouchPhase;
using engine::Vector2;
using engine::sdl::DesktopInput;
using engine::sdl::ScreenMapping;

// Input is static and outlives each test, so it is reset on both sides: nothing leaks in from an
// earlier test or out to a later one.
class DesktopInputTest : public ::testing::Test {
 protected:
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }

  // A 540 x 960 window over a 1080 x 1920 screen.
  const ScreenMapping mapping{1080, 1920, 540, 960};
  // A new fixture object is built for each test, so held buttons and finger ids start afresh here.
  DesktopInput input;

  // SDL_Event is a union: motion and button events keep their coordinates in different members, so
  // the type decides which one is filled. Feed must return true for each event sent here,
  // including one whose effect is dropped, such as a mouse event with SDL_TOUCH_MOUSEID.
  void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x, e.motion.y = y, e.motion.which = which;
    } else {
      e.button.x = x, e.button.y = y, e.button.button = button, e.button.which = which;
    }
    EXPECT_TRUE(input.Feed(e, mapping));
  }
  // Feed's result is left unchecked here, unlike in Mouse, so these tests pin down nothing about
  // what it returns for keys.
  void KeyEvent(Uint32 type, SDL_Scancode sc, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat;
    input.Feed(e, mapping);
  }
  // SDL gives finger positions as fractions of the window from 0 to 1 with y down, not as pixels
  // like the mouse.
  void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x, e.tfinger.y = y;
    input.Feed(e, mapping);
  }
};

TEST_F(DesktopInputTest, LeftButtonIsFingerZeroInScreenPixels) {
  // The window shows the screen at scale 0.5, so x is 100 / 0.5 = 200 and y, measured from the
  // bottom, is (960 - 900) / 0.5 = 120.
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 900);  // near the window's bottom-left corner
  Input::Sample();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).position, (Vector2{200, 120}));  // y up, doubled
  EXPECT_TRUE(Input::GetMouseButtonDown(0));

  // 10 window pixels right and 10 up give a delta of +20 on both axes, since y is flipped as well
  // as scaled.
  Mouse(SDL_MOUSEMOTION, 110, 890);
  Input::Sample();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{20, 20}));

  Mouse(SDL_MOUSEBUTTONUP, 110, 890);
  Input::Sample();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(DesktopInputTest, RightButtonIsASecondFinger) {
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_BUTTON_LEFT);
  Mouse(SDL_MOUSEBUTTONDOWN, 200, 100, SDL_BUTTON_RIGHT);
  // Both presses are fed before one Sample, so a single frame has to hold two touches.
  Input::Sample();
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  EXPECT_TRUE(Input::GetMouseButton(1));
}

TEST_F(DesktopInputTest, KeysWithoutRepeatsAndUnknownKeysIgnored) {
  KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_R);
  Input::Sample();
  EXPECT_TRUE(Input::GetKeyDown(Key::R));
  KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_R, true);  // the key's auto-repeat
  Input::Sample();
  EXPECT_FALSE(Input::GetKeyDown(Key::R));
  EXPECT_TRUE(Input::GetKey(Key::R));
  KeyEvent(SDL_KEYUP, SDL_SCANCODE_R);
  // The release and the unknown key share one sample: R reports its release, while Print Screen
  // maps to Key::None and must not count as a key going down.
  KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_PRINTSCREEN);
  Input::Sample();
  EXPECT_TRUE(Input::GetKeyUp(Key::R));
  EXPECT_FALSE(Input::AnyKeyDown());

  // SDL orders the digit scancodes 1 to 9 and then 0, so 0 needs its own row beside 1 and 9. The
  // other rows take the ends of the letter and function key ranges and some single keys.
  struct Case {
    SDL_Scancode sc;
    Key key;
  } cases[] = {{SDL_SCANCODE_A, Key::A},         {SDL_SCANCODE_Z, Key::Z},      {SDL_SCANCODE_1, Key::Digit1},
               {SDL_SCANCODE_9, Key::Digit9},    {SDL_SCANCODE_0, Key::Digit0}, {SDL_SCANCODE_F1, Key::F1},
               {SDL_SCANCODE_F12, Key::F12},     {SDL_SCANCODE_ESCAPE, Key::Escape},
               {SDL_SCANCODE_LCTRL, Key::LeftControl}, {SDL_SCANCODE_PRINTSCREEN, Key::None}};
  for (const auto& c : cases) EXPECT_EQ(engine::sdl::KeyFromScancode(c.sc), c.key) << c.sc;
}

TEST_F(DesktopInputTest, RealTouchesGetSmallIdsAndTheirMadeUpMouseIsDropped) {
  // SDL's ids can be large numbers, while the engine expects small ones: 7000 becomes 0 and 9000
  // becomes 1, in order of arrival.
  Finger(SDL_FINGERDOWN, 7000, 0.5f, 0.25f);
  Finger(SDL_FINGERDOWN, 9000, 0.0f, 1.0f);
  Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT, SDL_TOUCH_MOUSEID);  // made up by SDL from the touch
  Input::SetMouseTouchEmulation(false);
  Input::Sample();
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  // x is 0.5 * 1080 = 540, and y is (1 - 0.25) * 1920 = 1440 because the screen counts from the
  // bottom.
  EXPECT_EQ(Input::GetTouch(0).position, (Vector2{540, 1440}));
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  EXPECT_FALSE(Input::GetMouseButton(1));

  // A lifted finger's id is free again; motion of a finger never seen down is ignored.
  Finger(SDL_FINGERUP, 7000, 0.5f, 0.25f);
  Finger(SDL_FINGERMOTION, 1234, 0.1f, 0.1f);
  Input::Sample();
  // Finger 9000 is still down and holds id 1, so the newcomer takes 0, the id that 7000 gave up.
  Finger(SDL_FINGERDOWN, 8000, 0.2f, 0.2f);
  Input::Sample();
  bool found = false;
  // The search does not rely on the order of the touches. The phase matters as well as the id, for
  // only Began shows that id 0 belongs to a new finger.
  for (const auto& t : Input::Touches()) found = found || (t.fingerId == 0 && t.phase == TouchPhase::Began);
  EXPECT_TRUE(found);
}

TEST_F(DesktopInputTest, LosingFocusLetsEverythingGo) {
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
  KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_E);
  Input::Sample();
  // No key-up or button-up event is fed, so the release must come from ReleaseAll alone. It is
  // visible after the next Sample.
  input.ReleaseAll();
  Input::Sample();
  EXPECT_FALSE(Input::GetKey(Key::E));
  EXPECT_FALSE(Input::GetMouseButton(0));
}

}  // namespace

namespace {

// A window of another shape than the screen shows it whole, centred, at one scale: bars, never stretching.
TEST(ScreenMappingTest, AWindowOfAnotherShapeLetterboxesTheScreen) {
  struct Case {
    float window_w, window_h;
    float scale;
    Vector2 offset;  // of the screen's top-left corner in the window
    // The drawable's size in pixels, which can exceed the window's size on a dense display.
    int fb_w, fb_h;
    engine::sdl::PixelRect viewport;
  };
  // The scale is the smaller of width / 1080 and height / 1920. For 960 x 540 that is 540 / 1920 =
  // 0.28125, the picture is 1080 * 0.28125 = 303.75 wide, and each bar takes (960 - 303.75) / 2 =
  // 328.125. The viewport has whole pixels, hence 328 and 304.
  const Case cases[] = {
      {540, 960, 0.5f, {0, 0}, 540, 960, {0, 0, 540, 960}},            // the screen's own shape
      {960, 540, 0.28125f, {328.125f, 0}, 960, 540, {328, 0, 304, 540}},  // landscape: bars left and right
      {540, 1200, 0.5f, {0, 120}, 540, 1200, {0, 120, 540, 960}},       // taller: bars above and below
      {540, 960, 0.5f, {0, 0}, 1080, 1920, {0, 0, 1080, 1920}},         // a denser drawable
  };
  for (const Case& c : cases) {
    const ScreenMapping m{1080, 1920, c.window_w, c.window_h};
    EXPECT_FLOAT_EQ(m.Scale(), c.scale) << c.window_w << "x" << c.window_h;
    EXPECT_FLOAT_EQ(m.Offset().x, c.offset.x);
    EXPECT_FLOAT_EQ(m.Offset().y, c.offset.y);
    const engine::sdl::PixelRect v = m.Viewport(c.fb_w, c.fb_h);
    EXPECT_EQ(v.x, c.viewport.x) << c.window_w << "x" << c.window_h;
    EXPECT_EQ(v.y, c.viewport.y);
    EXPECT_EQ(v.width, c.viewport.width);
    EXPECT_EQ(v.height, c.viewport.height);
    // The screen's corners land on the picture's corners, whatever the window's shape.
    const Vector2 top_left = m.WindowToScreen(c.offset.x, c.offset.y);
    EXPECT_NEAR(top_left.x, 0, 1e-3);
    EXPECT_NEAR(top_left.y, 1920, 1e-3);
    // The bars on opposite sides are equal, so the far corner lies one offset in from the window's
    // far edges.
    const Vector2 bottom_right = m.WindowToScreen(c.window_w - c.offset.x, c.window_h - c.offset.y);
    EXPECT_NEAR(bottom_right.x, 1080, 1e-3);
    EXPECT_NEAR(bottom_right.y, 0, 1e-3);
  }
}

TEST(ScreenMappingTest, APointOnABarLiesOutsideTheScreen) {
  const ScreenMapping m{1080, 1920, 960, 540};
  // Points on the bars are not clamped to the edge: (10 - 328.125) / 0.28125 is about -1131, and x
  // = 950 gives about 2211.
  EXPECT_LT(m.WindowToScreen(10, 270).x, 0);
  EXPECT_GT(m.WindowToScreen(950, 270).x, 1080);
  EXPECT_NEAR(m.NormalizedToScreen(0.5f, 0.5f).x, 540, 1e-3);
  EXPECT_NEAR(m.NormalizedToScreen(0.5f, 0.5f).y, 960, 1e-3);
  // A delta takes the scale and the y flip but not the offset: 54 / 0.28125 = 192, negative
  // because the window's y runs down.
  EXPECT_NEAR(m.WindowDeltaToScreen(0, 54).y, -192, 1e-3);
}

}  // namespace
