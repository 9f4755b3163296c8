/*
 * Drives the timers through simulated frames and compares how often their callbacks ran with how
 * much frame time has passed. The fixture launches first, since the launch is what ties the timer
 * step to the frames; a test then adds timers, moves time on with Frames and reads its counters.
 * Timer keeps its list as shared static state, so a test that runs several cases resets it between
 * them.
 */
#include "core/events/timer.h"

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "engine/base/time.h"

namespace {

using core::Timer;
using core::TimerArgs;

class TimerTest : public testing_support::CoreFixture {
 protected:
  TimerTest() { Launch(); }  // the launch subscribes the timers' step to the per-frame chain
  // The callback keeps a reference to the caller's counter, so that variable must outlive every
  // step in which the timer can still fire.
  core::TimerCallBack Count(int& n) {
    return [&n](TimerArgs) { ++n; };
  }
};

TEST_F(TimerTest, DelayFiresOnceInTheFrameThatReachesIt) {
  int calls = 0;
  // Thirty steps of 1/30 s reach the 1 s delay, so the call belongs in frame 30; the cap of 100
  // ends the loop if the timer never fires.
  auto t = Timer::DelayCallBack(1.0f, Count(calls));
  const std::string name = t->m_timerName;
  int frames = 0;
  while (calls == 0 && frames < 100) {
    Frames(1, 1.0f / 30);
    ++frames;
  }
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(frames, 30);
  EXPECT_FALSE(Timer::GetIsExistTimer(name));
  Frames(60);
  EXPECT_EQ(calls, 1);
}

TEST_F(TimerTest, RepeatCounts) {
  struct Case {
    int count;
    int expected;  // calls within 20 intervals
  };
  // Counts of 0 and 1 both give a single call, 3 stops after three, and a negative count repeats
  // without end: 20 frames of 0.1 s give 20 calls.
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{3, 3}, Case{-1, 20}, Case{-5, 20}}) {
    // A timer with a negative count is still running when its case ends, and its callback refers
    // to that case's counter, so it has to go before the next case steps any frames.
    Timer::ResetForTests();
    int calls = 0;
    Timer::CallBackOfIntervalTimer(0.1f, false, c.count, Count(calls));
    Frames(20, 0.1f);
    EXPECT_EQ(calls, c.expected) << c.count;
  }
}

TEST_F(TimerTest, ScaledTimersStandStillUnscaledOnesDoNot) {
  int scaled = 0, unscaled = 0;
  Timer::CallBackOfIntervalTimer(0.5f, Count(scaled));
  Timer::CallBackOfIntervalTimer(0.5f, true, 3, Count(unscaled));
  engine::Time::SetTimeScale(0);
  // Sixty frames of 1/30 s are 2 s of unscaled time, room for four intervals, but the count of 3
  // ends that timer. The one left in the list is the scaled timer, which has not moved.
  Frames(60, 1.0f / 30);
  EXPECT_EQ(scaled, 0);
  EXPECT_EQ(unscaled, 3);
  EXPECT_EQ(Timer::Count(), 1u);
  engine::Time::SetTimeScale(1);
  // Sixteen frames are about 0.53 s: past the first interval of 0.5 s and well short of the
  // second.
  Frames(16, 1.0f / 30);
  EXPECT_EQ(scaled, 1);
}

TEST_F(TimerTest, LongFrameGivesOneCallNotMany) {
  int calls = 0;
  Timer::CallBackOfIntervalTimer(0.5f, Count(calls));
  // The 2 s frame spans four intervals, yet the missed ones are not made up.
  Frames(1, 2.0f);
  EXPECT_EQ(calls, 1);
}

TEST_F(TimerTest, DestroyByNameHandleAndAll) {
  int vibrate = 0, other = 0;
  Timer::AddTimer(0.5f, true, -1, std::string("Vibrate"), Count(vibrate));
  Timer::AddTimer(0.5f, true, -1, std::string("Vibrate"), Count(vibrate));
  auto keep = Timer::AddTimer(0.5f, true, -1, std::string("Other"), Count(other));
  // Two timers share this name and both must go. The second argument decides whether a destroyed
  // timer's callback runs one last time; here it does not.
  Timer::DestroyTimer("Vibrate", false);
  EXPECT_FALSE(Timer::GetIsExistTimer("Vibrate"));
  EXPECT_EQ(vibrate, 0);
  Timer::DestroyTimer(keep, true);
  EXPECT_EQ(other, 1);  // called once, now
  Frames(30);
  EXPECT_EQ(other, 1);
  // The handle outlives its timer, so using it again is reported as an error in the log and calls
  // nothing.
  Timer::DestroyTimer(keep, false);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"Timer DestroyTimer error: dont exist timer TimerEvent"});
  Timer::ResetTimer(keep);
  EXPECT_EQ(log.Errors().back(), "Timer ResetTimer error: dont exist timer TimerEvent");

  int all = 0;
  Timer::DelayCallBack(10, Count(all));
  Timer::DelayCallBack(10, Count(all));
  Timer::DestroyAllTimer(true);
  EXPECT_EQ(all, 2);
  EXPECT_EQ(Timer::Count(), 0u);
}

TEST_F(TimerTest, GetTimerThrowsWithTheFramedName) {
  try {
    Timer::GetTimer("Nope");
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Get Timer  Exception not find ->Nope<-");
  }
}

TEST_F(TimerTest, ThrowingCallbackKeepsItsSchedule) {
  int calls = 0;
  Timer::CallBackOfIntervalTimer(0.1f, [&](TimerArgs) {
    ++calls;
    throw std::runtime_error("tick failed");
  });
  Frames(5, 0.1f);
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(log.Errors().size(), 5u);
}

TEST_F(TimerTest, CallbacksThatChangeTheListDuringTheStep) {
  std::vector<std::string> trace;
  // Declared ahead of the timer because the callback captures it by reference; it is assigned
  // before the first frame can run that callback.
  core::TimerHandle self;
  // A one-shot that destroys itself is removed once; the timer after it still runs this frame.
  self = Timer::DelayCallBack(0, [&](TimerArgs) {
    trace.push_back("self");
    Timer::DestroyTimer(self, false);
  });
  Timer::DelayCallBack(0, [&](TimerArgs) {
    trace.push_back("next");
    // Added during the step: appended, and it already advances in this step.
    Timer::DelayCallBack(0, [&](TimerArgs) { trace.push_back("added"); });
  });
  Frames(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"self", "next", "added"}));
  EXPECT_EQ(Timer::Count(), 0u);
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(TimerTest, ArgumentsReachEveryCallAndResetStartsOver) {
  std::vector<int> seen;
  auto t = Timer::CallBackOfIntervalTimer(0.1f, false, 2, [&](TimerArgs args) { seen.push_back(args[0].As<int>()); },
                                          {engine::Value(42)});
  Frames(1, 0.1f);
  // One of the two calls is used up here. The reset restores the full count, so two more follow
  // and the last of the three frames adds nothing: three calls, where two would come without the
  // reset.
  Timer::ResetTimer(t);
  Frames(3, 0.1f);
  EXPECT_EQ(seen, (std::vector<int>{42, 42, 42}));
}

}  // namespace

namespace {

// A reset starts the timers over as at the start of the process: names and hash codes count from 1 again, so
// tests that name timers by their codes do not depend on the tests before them.
TEST_F(TimerTest, AResetStartsEverythingOver) {
  int calls = 0;
  for (int i = 0; i < 3; ++i) Timer::DelayCallBack(0.1f, Count(calls));
  Frames(10);
  // Still pending at the reset, so there is a live timer to drop, and four codes have been handed
  // out before numbering must return to 1.
  Timer::DelayCallBack(5.0f, Count(calls));
  Timer::ResetForTests();
  EXPECT_EQ(Timer::Count(), 0u);
  auto first = Timer::DelayCallBack(1.0f, Count(calls));
  EXPECT_EQ(first->HashCode(), 1);
  EXPECT_EQ(first->m_timerName, "1");
  EXPECT_TRUE(Timer::GetIsExistTimer("1"));
}

}  // namespace
