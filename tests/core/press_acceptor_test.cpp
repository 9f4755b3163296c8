/*
 * Tests the long-press and drag components by calling their pointer handlers directly and moving
 * time on with world.Step. In the long-press tests, reports reach a list through the callback that
 * Listen adds, so only events after that call are seen. Each report joins the event name and the
 * frame number with "@", which lets a test check both order and moment. These tests step once
 * before pressing, so that the component has started.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/input/press_acceptors.h"
#include "engine/base/time.h"
#include "engine/scene/world.h"

namespace {

using core::InputUIEventType;
using core::LongPressAcceptor;

std::string Name(InputUIEventType t) { return std::string(core::InputUIEventTypeName(t)); }

class LongPressTest : public ::testing::Test {
 protected:
  engine::World world;
  // The world must be declared before this reference, since the initializer creates the object in
  // it.
  LongPressAcceptor& acceptor = world.CreateObject("Btn").AddComponent<LongPressAcceptor>();
  std::vector<std::string> reports;
  engine::PointerEventData data;

  void Listen() {
    acceptor.OnLongPress.Add([this](InputUIEventType t) {
      reports.push_back(Name(t) + "@" + std::to_string(engine::Time::FrameCount()));
    });
  }
  void Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) world.Step(dt);
  }
};

struct HoldCase {
  const char* what;
  int frames;  // frames held at 0.125 s (exact in binary, so the sums are too)
  std::vector<std::string> expected_suffix;  // the reports after the press down
};

class LongPressHoldTest : public LongPressTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(LongPressHoldTest, ReportsByHoldTime) {
  const HoldCase& c = GetParam();
  Listen();
  world.Step(0.125f);  // start the component
  // The frame number is taken after the starting step, so the distance to the long press counts
  // held frames only.
  const auto start = engine::Time::FrameCount();
  acceptor.OnPointerDown(data);
  Frames(c.frames, 0.125f);
  acceptor.OnPointerUp(data);
  std::vector<std::string> got;
  // The frame number is cut off so that the lists can be compared by event name alone.
  for (const auto& r : reports) got.push_back(r.substr(0, r.find('@')));
  EXPECT_EQ(got.front(), "PressDown") << c.what;
  EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.end()), c.expected_suffix) << c.what;
  if (c.frames > 8) {  // the long press is told in the first frame past 1 s: the 9th
    auto lp = std::find_if(reports.begin(), reports.end(), [](auto& r) { return r.starts_with("LongPress"); });
    ASSERT_NE(lp, reports.end());
    EXPECT_EQ(std::stoll(lp->substr(lp->find('@') + 1)) - start, 9) << c.what;
  }
  EXPECT_FALSE(acceptor.isPress);
}

// Eight frames make 8 * 0.125 = 1.0 s, which is not past the limit; the ninth makes 1.125 s. Once
// a long press was told, the release gives no Click.
INSTANTIATE_TEST_SUITE_P(
    Holds, LongPressHoldTest,
    ::testing::Values(HoldCase{"released after 0.5 s", 4, {"PressUp", "Click"}},
                      HoldCase{"held exactly 1 s: not past it", 8, {"PressUp", "Click"}},
                      HoldCase{"held 1.25 s", 10, {"LongPress", "PressUp"}},
                      HoldCase{"held 2.5 s: one long press only", 20, {"LongPress", "PressUp"}}));

TEST_F(LongPressTest, TimeScaleZeroHoldsTheTimer) {
  Listen();
  world.Step(0.1f);
  engine::Time::SetTimeScale(0);
  acceptor.OnPointerDown(data);
  // Thirty frames of 0.1 s would be well past the limit if the scale did not turn them into zero.
  Frames(30, 0.1f);
  // The scale is static, so it has to be put back or later tests would run with stopped time.
  engine::Time::SetTimeScale(1);
  EXPECT_FALSE(acceptor.isDispatch);
  EXPECT_FLOAT_EQ(acceptor.m_Timer, 0);
}

TEST_F(LongPressTest, WithoutACallbackTheLongPressIsHandledButNotFlagged) {
  world.Step(0.1f);
  acceptor.OnPointerDown(data);
  Frames(12, 0.1f);
  // After 1.2 s isDispatch says the limit was dealt with, while isLongPress stays false because
  // nobody was told.
  EXPECT_TRUE(acceptor.isDispatch);
  EXPECT_FALSE(acceptor.isLongPress);
  Listen();
  acceptor.OnPointerUp(data);  // a callback set meanwhile: the release reports a click
  // The press down came before Listen, so the list holds just the two reports of the release.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_TRUE(reports[1].starts_with("Click"));
}

TEST_F(LongPressTest, ReEnablingMidPressResets) {
  Listen();
  world.Step(0.1f);
  acceptor.OnPointerDown(data);
  Frames(5, 0.1f);
  acceptor.Owner().SetActive(false);
  acceptor.Owner().SetActive(true);
  EXPECT_FALSE(acceptor.isPress);
  EXPECT_FLOAT_EQ(acceptor.m_Timer, 0);
  // Two more seconds would be enough for a long press if the press had outlived the switch off and
  // on.
  Frames(20, 0.1f);
  EXPECT_FALSE(acceptor.isDispatch);  // not pressed any more
}

TEST(DragAcceptorTest, HandsThePointerDataOn) {
  engine::World world;
  auto& drag = world.CreateObject("Pad").AddComponent<core::DragAcceptor>();
  engine::PointerEventData data;
  data.position = {3, 4};
  drag.OnDrag(data);  // no callback: nothing
  std::vector<float> xs;
  drag.m_OnBeginDrag.Add([&](engine::PointerEventData& e) { xs.push_back(e.position.x); });
  // The minus sign marks the end callback, so {3, -3} shows which one ran and in what order.
  drag.m_OnEndDrag.Add([&](engine::PointerEventData& e) { xs.push_back(-e.position.x); });
  drag.OnBeginDrag(data);
  drag.OnEndDrag(data);
  EXPECT_EQ(xs, (std::vector<float>{3, -3}));
}

}  // namespace
