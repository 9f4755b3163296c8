/*
 * Drives tweens through the static AnimSystem calls and steps a world by fixed frames to see where
 * the targets end up. Starting a tween yields a handle, which can later query, stop or finish it;
 * stopping can also go by target object. Completion callbacks feed one counter, so the tests can
 * tell how often a tween reported its end. The running count shows whether finished, stopped or
 * orphaned tweens were dropped.
 */
#include "ui/anim_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/base/log.h"
#include "engine/ui/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "engine/base/time.h"
#include "engine/ui/ui_graphic.h"
#include "engine/scene/world.h"

namespace {

using namespace ui;
using engine::Vector3;

// Frames of 0.25 s are exact in binary, so sums of them carry no rounding and many positions can
// be compared directly.
class AnimSystemTest : public ::testing::Test {
 protected:
  engine::World world;
  engine::SceneObject& box = world.CreateObject("Box");
  int calls = 0;
  // The callback keeps a pointer to the fixture and adds to one counter, whichever tween calls it.
  AnimCallBack Count() {
    return [this](const AnimParameter&) { ++calls; };
  }
  void Frames(int n, float dt = 0.25f) {
    for (int i = 0; i < n; ++i) world.Step(dt);
  }
  float X() const { return box.GetPlacement().LocalPosition().x; }
};

TEST_F(AnimSystemTest, MoveHoldsThroughTheDelayThenMovesAndCallsBackOnce) {
  AnimSystem::Move(box, Vector3{0, 0, 0}, {10, 0, 0}, /*delay*/ 1, /*time*/ 0.5f, true, InterpType::Linear, false,
                   RepeatType::Once, -1, nullptr, Count());
  EXPECT_EQ(AnimSystem::GetInstance().Owner().Name(), "AnimSystem");
  Frames(4);  // 1 s of delay: the start value is held
  EXPECT_FLOAT_EQ(X(), 0);
  // The fifth frame is the first to move: 0.25 s of 0.5 s, half of 10.
  Frames(1);
  EXPECT_FLOAT_EQ(X(), 5);
  EXPECT_EQ(calls, 0);
  Frames(1);
  EXPECT_FLOAT_EQ(X(), 10);
  EXPECT_EQ(calls, 1);
  // More frames after the end must neither repeat the callback nor keep the tween on the list.
  Frames(4);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(AnimSystem::GetInstance().RunningCount(), 0u);
}

TEST_F(AnimSystemTest, RepeatModes) {
  AnimSystem::Move(box, Vector3{}, {4, 0, 0}, 0, 0.5f, true, InterpType::Linear, false, RepeatType::Loop, 3,
                   nullptr, Count());
  // Three passes of 0.5 s need 6 frames; the other 14 show that no fourth pass starts. The
  // callback runs once per pass, not once per tween.
  Frames(20);
  EXPECT_EQ(calls, 3);  // three passes, then it ends

  calls = 0;
  std::vector<float> values;
  AnimSystem::CustomMethodToFloat([&](float v) { values.push_back(v); }, 0, 1, 0.5f, 0, InterpType::Linear, false,
                                  RepeatType::PingPang, -1, Count());
  Frames(6);
  // Two frames per pass: up through 0.5 to 1, back through 0.5 to 0, then up again. Each turn
  // counts as a completed pass, hence three callbacks.
  EXPECT_EQ(values, (std::vector<float>{0.5f, 1, 0.5f, 0, 0.5f, 1}));
  EXPECT_EQ(calls, 3);  // endless: still running
  // An endless tween has to be cleared by hand, and here before values goes out of scope, since
  // its callback writes there.
  AnimSystem::ClearAllAnim(false);
  EXPECT_EQ(AnimSystem::GetInstance().RunningCount(), 0u);
}

TEST_F(AnimSystemTest, StopFinishAndAGoneTarget) {
  auto a = AnimSystem::Move(box, Vector3{}, {8, 0, 0}, 0, 1, true, InterpType::Linear, false, RepeatType::Once, -1,
                            nullptr, Count());
  // A second tween on the same object, so that stopping by object has two to end.
  AnimSystem::Scale(box, Vector3{1, 1, 1}, {2, 2, 2}, 1, InterpType::Linear, false, RepeatType::Once, -1, 0, Count());
  Frames(1);
  AnimSystem::StopAnim(box, true);  // both callbacks, the object stays where it was
  EXPECT_EQ(calls, 2);
  // One frame of four on a move to 8 gives 2, and the frames after the stop must leave it there.
  EXPECT_FLOAT_EQ(X(), 2);
  Frames(2);
  EXPECT_FLOAT_EQ(X(), 2);
  EXPECT_FALSE(AnimSystem::IsRunning(a));

  // Without a start value the move begins where the box stands. Finishing, unlike stopping, puts
  // the object on the end value at once.
  auto b = AnimSystem::Move(box, std::nullopt, {9, 0, 0}, 0, 1, true, InterpType::OutQuad);
  AnimSystem::FinishAnim(b);
  EXPECT_FLOAT_EQ(X(), 9);

  auto& doomed = world.CreateObject("Doomed");
  AnimSystem::Move(doomed, Vector3{}, {1, 0, 0}, 0, 1);
  // The target goes while its tween still runs; the following frames must drop the tween. The
  // console echo is off just for those frames.
  world.Destroy(doomed);
  engine::Debug::SetConsoleEcho(false);
  Frames(2);
  engine::Debug::SetConsoleEcho(true);
  EXPECT_EQ(AnimSystem::GetInstance().RunningCount(), 0u);
}

// A handle kept after its tween ended must not reach the tween that took its slot: stopping or finishing
// through it does nothing, and the new tween runs on.
TEST_F(AnimSystemTest, AHandleOfAnEndedTweenNeverReachesALaterOne) {
  struct Case {
    const char* name;
    std::function<void(ui::AnimHandle)> end;  // how the first tween ends
  };
  const Case cases[] = {
      {"finished by time", [&](ui::AnimHandle) { Frames(4); }},
      {"stopped", [](ui::AnimHandle h) { AnimSystem::StopAnim(h); }},
      {"finished at once", [](ui::AnimHandle h) { AnimSystem::FinishAnim(h); }},
  };
  for (const Case& c : cases) {
    // Each round begins with no tweens, so the running state left by the previous round cannot
    // affect this one.
    AnimSystem::ClearAllAnim(false);
    auto& other = world.CreateObject("Other");
    auto old = AnimSystem::Move(box, Vector3{}, {1, 0, 0}, 0, 0.1f);
    // The first tween lasts 0.1 s, less than one frame, so four frames are ample for it to end by
    // time.
    c.end(old);
    Frames(1);
    // The rest of the round means nothing if the first tween is still alive, so the test stops
    // here in that case.
    ASSERT_FALSE(AnimSystem::IsRunning(old)) << c.name;
    auto next = AnimSystem::Move(other, Vector3{}, {30, 0, 0}, 0, 1, true, InterpType::Linear);
    EXPECT_TRUE(AnimSystem::IsRunning(next)) << c.name;
    EXPECT_FALSE(AnimSystem::IsRunning(old)) << c.name;
    EXPECT_EQ(AnimSystem::Get(old), nullptr) << c.name;
    // Both calls go through the old handle. Had either reached the new tween, it would have ended
    // or jumped to 30 instead of standing at 15 after two frames.
    AnimSystem::StopAnim(old);
    AnimSystem::FinishAnim(old);
    EXPECT_TRUE(AnimSystem::IsRunning(next)) << c.name;
    Frames(2);
    EXPECT_NEAR(other.GetPlacement().LocalPosition().x, 15, 0.01f) << c.name;
    world.Destroy(other);
  }
}

// A completion callback that stops other tweens, or starts new ones, while a stop walks the records.
TEST_F(AnimSystemTest, CallbacksThatStopOrStartTweensDuringAStop) {
  int firstCalls = 0;
  auto& other = world.CreateObject("Other");
  // Declared before the first tween because that tween's callback captures it by reference; it is
  // assigned before the stop below can run the callback.
  ui::AnimHandle second;
  auto first = AnimSystem::Move(box, Vector3{}, {1, 0, 0}, 0, 1, true, InterpType::Linear, false, RepeatType::Once,
                                -1, nullptr, ui::AnimCallBack([&](const ui::AnimParameter&) {
                                  ++firstCalls;
                                  // Ends a tween that the surrounding stop is also due to end, so
                                  // its record changes in the middle of the walk.
                                  AnimSystem::FinishAnim(second);
                                  AnimSystem::Move(other, Vector3{}, {5, 0, 0}, 0, 1);
                                }));
  second = AnimSystem::Move(box, Vector3{}, {2, 0, 0}, 0, 1, true, InterpType::Linear, false, RepeatType::Once, -1,
                            nullptr, Count());
  AnimSystem::StopAnim(box, true);
  EXPECT_EQ(firstCalls, 1);
  // A count of 2 would mean that the stop called back again for a tween already finished.
  EXPECT_EQ(calls, 1);  // the second tween's callback ran once, through FinishAnim
  EXPECT_FALSE(AnimSystem::IsRunning(first));
  EXPECT_FALSE(AnimSystem::IsRunning(second));
  EXPECT_EQ(AnimSystem::GetInstance().RunningCount(), 1u);  // the one the callback started
}

TEST_F(AnimSystemTest, GuiAlphaOverChildrenLeavesAMaskedImageAlone) {
  box.AddComponent<engine::RectTransform>();
  auto& own = box.AddComponent<engine::Image>();
  auto& child = world.CreateObject("child");
  child.GetPlacement().SetParent(&box);
  auto& child_image = child.AddComponent<engine::Image>();
  // A colour of its own shows that the fade changes alpha and leaves red, green and blue alone.
  child_image.color = {1, 0, 0, 1};
  auto& masked = world.CreateObject("masked");
  masked.GetPlacement().SetParent(&box);
  masked.AddComponent<engine::Mask>();
  auto& masked_image = masked.AddComponent<engine::Image>();
  AnimSystem::GuiAlpha(box, 1.0f, 0, 0.5f, 0, InterpType::Linear, true);
  // One frame is half of the 0.5 s fade from 1 to 0, so the faded images stand at 0.5 and the
  // masked one still at 1.
  Frames(1);
  EXPECT_FLOAT_EQ(own.color.a, 0.5f);
  EXPECT_EQ(child_image.color, (engine::Color{1, 0, 0, 0.5f}));
  EXPECT_FLOAT_EQ(masked_image.color.a, 1);

  // Position and size are tweened on the same object at the same time, and both must arrive.
  AnimSystem::GuiMove(box, std::nullopt, {100, 50, 0}, 0.5f, 0, InterpType::Linear);
  AnimSystem::GuiSizeDelta(box, std::nullopt, {300, 100}, 0.5f, 0, InterpType::Linear);
  Frames(2);
  EXPECT_EQ(box.GetComponent<engine::RectTransform>()->AnchoredPosition(), (engine::Vector2{100, 50}));
  EXPECT_EQ(box.GetComponent<engine::RectTransform>()->sizeDelta, (engine::Vector2{300, 100}));
}

TEST_F(AnimSystemTest, FlatBezierStaysInItsPlaneAndEndsAtTheTarget) {
  // The control point's z of 99 must be ignored. If it counted, z halfway would be 1.25 + 49.5 +
  // 1.25 = 52 instead of 5.
  AnimSystem::BezierMove(box, Vector3{0, 0, 5}, {10, 0, 5}, {{5, 10, 99}}, 1, 0, RepeatType::Once, -1,
                         InterpType::OutBack, true, PathType::Bezier2);
  Frames(2);  // halfway: (1/4)from + (1/2)C0 + (1/4)to, walked linearly whatever the ease
  EXPECT_FLOAT_EQ(box.GetPlacement().LocalPosition().x, 5);
  EXPECT_FLOAT_EQ(box.GetPlacement().LocalPosition().y, 5);
  EXPECT_FLOAT_EQ(box.GetPlacement().LocalPosition().z, 5);
  Frames(2);
  EXPECT_EQ(box.GetPlacement().LocalPosition(), (Vector3{10, 0, 5}));
}

TEST_F(AnimSystemTest, IgnoringTheTimeScale) {
  // With a scale of 0, scaled time stands still, so any movement comes from unscaled time.
  engine::Time::SetTimeScale(0);
  AnimSystem::Move(box, Vector3{}, {1, 0, 0}, 0, 1, true, InterpType::Linear, /*ignore*/ true);
  Frames(2);
  // The scale is global, so it is restored before the check and later tests run at normal speed.
  engine::Time::SetTimeScale(1);
  EXPECT_FLOAT_EQ(X(), 0.5f);
}

}  // namespace
