/*
 * Drives coroutine routines one frame at a time with World::Step and checks when each kind of wait
 * lets them go on. StartRoutine runs the body up to its first wait at once, and later steps resume
 * it when its wait is over. Most routines append to a trace vector, so the order of its entries is
 * the order of execution. RoutineCount shows whether ended or stopped routines have left the
 * world.
 */
#include "engine/scene/routine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/scene/world.h"

namespace {

using namespace engine;

struct Host : Component {};

// Members are initialized in the order they are declared, so world has to stay above host, whose
// scene object is created in it. host is a reference to a component the fixture does not own.
class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override { Debug::SetConsoleEcho(false); }
  void TearDown() override { Debug::SetConsoleEcho(true); }
  World world;
  Host& host = SceneObject::Create("Host").AddComponent<Host>();
  std::vector<std::string> trace;
};

// The coroutine keeps the reference, not a copy, so the vector must live as long as the routine
// can still be resumed.
Routine Frames(std::vector<std::string>& out) {
  out.push_back("begin");
  co_await NextFrame{};
  out.push_back("frame1");
  co_await NextFrame{};
  out.push_back("frame2");
}

TEST_F(RoutineTest, RunsAtOnceThenOneStepPerFrame) {
  host.StartRoutine(Frames(trace));
  EXPECT_EQ(trace, std::vector<std::string>{"begin"});
  world.Step(0.1f);
  EXPECT_EQ(trace.back(), "frame1");
  world.Step(0.1f);
  EXPECT_EQ(trace.back(), "frame2");
  world.Step(0.1f);
  EXPECT_EQ(world.RoutineCount(), 0u);
}

Routine Seconds(std::vector<std::string>& out, bool real) {
  if (real)
    co_await WaitRealSeconds{0.5f};
  else
    co_await WaitSeconds{0.5f};
  out.push_back("woke");
}

TEST_F(RoutineTest, ScaledWaitsStopWithTimeScaleRealWaitsDoNot) {
  std::vector<std::string> real_trace;
  Time::SetTimeScale(0);
  host.StartRoutine(Seconds(trace, false));
  host.StartRoutine(Seconds(real_trace, true));
  // Six steps of 0.1 pass the 0.5 second wait. The loop itself finishes far sooner, so real
  // seconds are counted from the time given to Step, without the time scale, and not from a wall
  // clock.
  for (int i = 0; i < 6; ++i) world.Step(0.1f);
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(real_trace, std::vector<std::string>{"woke"});
  // Scaled time stood still so far, so the first routine needs its full 0.5 from here, which is
  // five steps. The scale is static, so going back to 1 also protects later tests.
  Time::SetTimeScale(1);
  for (int i = 0; i < 5; ++i) world.Step(0.1f);
  EXPECT_EQ(trace, std::vector<std::string>{"woke"});
}

Routine Child(std::vector<std::string>& out) {
  out.push_back("child-start");
  co_await NextFrame{};
  out.push_back("child-end");
}

Routine Parent(std::vector<std::string>& out) {
  out.push_back("parent-start");
  co_await Child(out);
  out.push_back("parent-end");
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndFirst) {
  host.StartRoutine(Parent(trace));
  EXPECT_EQ(trace, (std::vector<std::string>{"parent-start", "child-start"}));
  world.Step(0.1f);
  // Parent goes on in the same step in which Child ends; awaiting a routine costs no extra frame.
  EXPECT_EQ(trace, (std::vector<std::string>{"parent-start", "child-start", "child-end", "parent-end"}));
}

Routine EndOfFrameRoutine(std::vector<std::string>& out) {
  co_await EndOfFrame{};
  out.push_back("end-of-frame");
}

struct LateProbe : Component {
  // Must be set before the first Step, because OnLateFrame writes through it.
  std::vector<std::string>* out;
  void OnLateFrame() override { out->push_back("late"); }
};

TEST_F(RoutineTest, EndOfFrameComesAfterLateFrame) {
  auto& probe = SceneObject::Create("L").AddComponent<LateProbe>();
  probe.out = &trace;
  host.StartRoutine(EndOfFrameRoutine(trace));
  world.Step(0.1f);
  EXPECT_EQ(trace, (std::vector<std::string>{"late", "end-of-frame"}));
}

Routine Forever(int& ticks) {
  for (;;) {
    ++ticks;
    co_await NextFrame{};
  }
}

TEST_F(RoutineTest, StopsWithItsComponentAndOnDeactivation) {
  int ticks = 0;
  host.StartRoutine(Forever(ticks));
  world.Step(0.1f);
  // One tick comes from the start and one from the step. The step taken while the owner is
  // inactive adds none.
  EXPECT_EQ(ticks, 2);
  host.Owner().SetActive(false);
  world.Step(0.1f);
  EXPECT_EQ(ticks, 2);
  host.Owner().SetActive(true);
  // A new routine is started so that destroying the owner has a running one to end.
  host.StartRoutine(Forever(ticks));
  world.Destroy(host.Owner());
  world.Step(0.1f);
  world.Step(0.1f);
  EXPECT_EQ(world.RoutineCount(), 0u);
}

// self is a reference because the first part runs inside StartRoutine, before the id has been
// returned. It is read after the first wait, when the caller has stored the id.
Routine StopsItself(Component& c, RoutineId& self, int& ticks) {
  ++ticks;
  co_await NextFrame{};
  ++ticks;
  c.StopRoutine(self);
  co_await NextFrame{};
  ++ticks;  // never reached
}

TEST_F(RoutineTest, StoppingItselfEndsAtTheNextWait) {
  int ticks = 0;
  RoutineId id = 0;
  id = host.StartRoutine(StopsItself(host, id, ticks));
  for (int i = 0; i < 3; ++i) world.Step(0.1f);
  // Stopping does not cut the running code short; the body runs on to its next co_await and is not
  // resumed from there.
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(world.RoutineCount(), 0u);
}

// Waiting first makes the exception leave the body during Step and not during StartRoutine.
Routine Throws() {
  co_await NextFrame{};
  throw std::runtime_error("routine failed");
}

TEST_F(RoutineTest, ExceptionEndsTheRoutineAndIsLogged) {
  int exceptions = 0;
  auto id = Debug::AddMainThreadHandler([&](const std::string&, const std::string&, LogType t) {
    if (t == LogType::Exception) ++exceptions;
  });
  host.StartRoutine(Throws());
  world.Step(0.1f);
  world.Step(0.1f);
  Debug::RemoveHandler(id);
  EXPECT_EQ(exceptions, 1);
  EXPECT_EQ(world.RoutineCount(), 0u);
}

struct Flag : AsyncOperation {
  bool done = false;
  bool IsDone() const override { return done; }
};

// The operation is held by reference and must outlive the wait. Its done flag is set by hand, and
// the next step notices it.
Routine AwaitOp(const Flag& op, bool& finished) {
  co_await op;
  finished = true;
}

TEST_F(RoutineTest, WaitsForAnAsyncOperation) {
  Flag op;
  bool finished = false;
  host.StartRoutine(AwaitOp(op, finished));
  world.Step(0.1f);
  EXPECT_FALSE(finished);
  op.done = true;
  world.Step(0.1f);
  EXPECT_TRUE(finished);
}

}  // namespace
