// The scene-behaviour helpers: the runtime's callback fields, delayed calls, and the central update order.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/app/scene_behaviour_helper.h"
#include "core/app/scene_behaviour_manager.h"
#include "core/app/scene_behaviour_runtime.h"
#include "core_fixture.h"
#include "engine/base/time.h"

namespace {

using core::SceneBehaviourExtend;
using core::SceneBehaviourHelper;
using core::SceneBehaviourManager;
using core::SceneBehaviourRuntime;
using testing_support::CoreFixture;

// Collects in trace what callbacks and components write, so a test can check which calls ran, and
// in what order, by comparing one list.
class SceneBehaviourTest : public CoreFixture {
 protected:
  std::vector<std::string> trace;
  // The closure copies the text but holds the fixture by pointer, so it may run long after this
  // call returns, though not after the test object is gone.
  std::function<void()> Note(std::string what) {
    return [this, what] { trace.push_back(what); };
  }
};

// ---- the runtime ----------------------------------------------------------------------------------

TEST_F(SceneBehaviourTest, RuntimeIsMadeOnFirstUseAndSurvivesSceneLoads) {
  SceneBehaviourRuntime* runtime = SceneBehaviourRuntime::Instance();
  ASSERT_NE(runtime, nullptr);
  EXPECT_EQ(runtime->Owner().Name(), "SceneBehaviourRuntime");
  EXPECT_EQ(SceneBehaviourRuntime::Instance(), runtime);
  world->UnloadSceneObjects();
  // Existing is asked instead of Instance, because Instance makes a runtime on first use and could
  // put a new one in place of a lost one.
  EXPECT_EQ(SceneBehaviourRuntime::Existing(), runtime);
  EXPECT_NE(world->Find("SceneBehaviourRuntime"), nullptr);
}

TEST_F(SceneBehaviourTest, FrameCallbacksRunInTheirPhasesAndUpdateExpendGetsScaledTime) {
  auto* runtime = SceneBehaviourRuntime::Instance();
  std::vector<float> deltas;
  runtime->OnUpdate.Add(Note("update"));
  runtime->OnUpdateExpend.Add([&](float dt) {
    trace.push_back("expend");
    deltas.push_back(dt);
  });
  runtime->OnLateUpdate.Add(Note("late"));
  runtime->OnFixedUpdate.Add(Note("fixed"));
  runtime->OnGUIUpdate.Add(Note("gui"));
  runtime->OnApplicationExit.Add(Note("exit"));
  world->SetGuiPassesPerFrame(1);
  engine::Time::SetTimeScale(0.5f);

  world->Step(0.05f);  // 0.025 s scaled: over the 0.02 s fixed step once
  world->Quit();

  EXPECT_EQ(trace, (std::vector<std::string>{"fixed", "update", "expend", "late", "gui", "exit"}));
  ASSERT_EQ(deltas.size(), 1u);
  EXPECT_FLOAT_EQ(deltas[0], 0.025f);
}

TEST_F(SceneBehaviourTest, UnsetCallbacksAreSkippedAndAThrowEndsOnlyThatFrame) {
  auto* runtime = SceneBehaviourRuntime::Instance();
  Frames(2);  // nothing set: nothing happens
  int calls = 0;
  // The first call throws and later ones do not. OnUpdate runs ahead of OnUpdateExpend in the same
  // frame callback, so the throw keeps "expend" out of the first frame, and the second frame runs
  // both.
  runtime->OnUpdate.Add([&] {
    if (++calls == 1) throw std::runtime_error("bad frame");
  });
  runtime->OnUpdateExpend.Add([&](float) { trace.push_back("expend"); });

  Frames(1);
  EXPECT_TRUE(trace.empty()) << "the exception ends the runtime's frame callback";
  EXPECT_TRUE(log.Contains("bad frame"));
  Frames(1);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(trace, std::vector<std::string>{"expend"});
}

// Counts once before its first wait and once for each frame after it, without end. The counter is
// held by reference, so it must outlive the running routine.
engine::Routine CountFrames(int& frames) {
  for (;;) {
    ++frames;
    co_await engine::NextFrame{};
  }
}

TEST_F(SceneBehaviourTest, RuntimeHostsRoutinesOfCodeThatIsNoComponent) {
  int frames = 0;
  EXPECT_NE(SceneBehaviourRuntime::Instance()->StartRoutine(CountFrames(frames)), 0);
  Frames(3);
  // StartRoutine runs the body up to its first co_await at once, giving 1, and the three frames
  // add 3.
  EXPECT_EQ(frames, 4);
}

// ---- delayed calls --------------------------------------------------------------------------------

TEST_F(SceneBehaviourTest, WaitTimeCallsBackOnceAfterItsScaledTime) {
  // 0.35 s lies between the third frame's 0.3 s and the fourth's 0.4 s, so float rounding cannot
  // move the call to another frame.
  SceneBehaviourHelper::WaitTime(0.35f, Note("fired"));
  Frames(3, 0.1f);
  EXPECT_TRUE(trace.empty());
  Frames(1, 0.1f);
  EXPECT_EQ(trace, std::vector<std::string>{"fired"});
  Frames(10, 0.1f);
  EXPECT_EQ(trace.size(), 1u);

  engine::SceneObject* host = world->Find("#SceneBehaviourHelper#");
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(host->SurvivesSceneLoads());
}

TEST_F(SceneBehaviourTest, WaitTimeDoesNotRunOutWhileTimeIsStopped) {
  SceneBehaviourHelper::WaitTime(0.2f, Note("fired"));
  engine::Time::SetTimeScale(0);
  // Thirty frames pass 3 s of unscaled time, far over the 0.2 s wait, but add nothing to scaled
  // time.
  Frames(30, 0.1f);
  EXPECT_TRUE(trace.empty());
  engine::Time::SetTimeScale(1);
  Frames(3, 0.1f);
  EXPECT_EQ(trace, std::vector<std::string>{"fired"});
}

TEST_F(SceneBehaviourTest, WaitTimePassesItsValues) {
  std::string seen;
  SceneBehaviourHelper::WaitTime(0.1f, [&](int a, const std::string& b) { seen = std::to_string(a) + b; }, 7,
                                 std::string("x"));
  // This callback appends where the first one assigns, so "7x6" also shows that equal waits end in
  // the order they were started: the other way round, "7x" would overwrite the 6.
  SceneBehaviourHelper::WaitTime(0.1f, [&](int a, int b, int c) { seen += std::to_string(a + b + c); }, 1, 2, 3);
  Frames(2, 0.1f);
  EXPECT_EQ(seen, "7x6");
}

TEST_F(SceneBehaviourTest, CancelWaitStopsTheCallAndClearsTheHandle) {
  engine::RoutineId wait = SceneBehaviourHelper::WaitTime(0.5f, Note("fired"));
  ASSERT_NE(wait, 0);
  // 0.2 s of the 0.5 s have passed, so the wait is cancelled under way. CancelWait takes the
  // handle by reference and sets it to 0, the value for no wait.
  Frames(2, 0.1f);
  SceneBehaviourHelper::CancelWait(wait);
  EXPECT_EQ(wait, 0);
  Frames(10, 0.1f);
  EXPECT_TRUE(trace.empty());
  SceneBehaviourHelper::CancelWait(wait);  // none: nothing happens
  EXPECT_EQ(wait, 0);
}

TEST_F(SceneBehaviourTest, NoneCallbackIsSkippedAndAThrowingOneIsLogged) {
  // Both kinds of empty callback must be passed over when their time comes. The throwing one is
  // logged and does not keep "after", started later, from running.
  SceneBehaviourHelper::WaitTime(0.1f, std::function<void()>{});
  SceneBehaviourHelper::WaitTime(0.1f, engine::CallBack{});
  SceneBehaviourHelper::WaitTime(0.1f, [] { throw std::runtime_error("late failure"); });
  SceneBehaviourHelper::WaitTime(0.1f, Note("after"));
  Frames(2, 0.1f);
  EXPECT_TRUE(log.Contains("late failure"));
  EXPECT_EQ(trace, std::vector<std::string>{"after"});
}

TEST_F(SceneBehaviourTest, WaitRoutineStartsOnlyWhenStarted) {
  // WaitRoutine only builds the routine: three frames pass, well over its 0.1 s, without a call.
  // Starting it hands over ownership, hence the move.
  engine::Routine routine = SceneBehaviourHelper::WaitRoutine(0.1f, Note("fired"));
  Frames(3, 0.1f);
  EXPECT_TRUE(trace.empty());
  SceneBehaviourHelper::StartRoutine(std::move(routine));
  Frames(2, 0.1f);
  EXPECT_EQ(trace, std::vector<std::string>{"fired"});
}

TEST_F(SceneBehaviourTest, HelperHostIsMadeAgainInANewWorld) {
  SceneBehaviourHelper::WaitTime(0.1f, Note("first"));
  // The old world goes first, because assigning a new one directly would build it while the old
  // one still exists. The first wait ends with its world, and the helper needs a fresh host in the
  // new one.
  world.reset();
  world = std::make_unique<engine::World>();
  SceneBehaviourHelper::WaitTime(0.1f, Note("second"));
  Frames(2, 0.1f);
  EXPECT_EQ(trace, std::vector<std::string>{"second"});
}

// ---- the central update order ------------------------------------------------------------------

struct Ordered : SceneBehaviourExtend {
  // callLevel belongs to the base class, so it is set in the body and not in the initializer list.
  // The trace pointer is not owned and must outlive the component.
  Ordered(int level, std::string name, std::vector<std::string>* trace) : name_(std::move(name)), trace_(trace) {
    callLevel = level;
  }
  void OnUpdate() override { trace_->push_back(name_); }
  void OnLateUpdate() override { trace_->push_back("late " + name_); }
  void OnFixedUpdate() override { trace_->push_back("fixed " + name_); }
  void OnGUIUpdate() override { trace_->push_back("gui " + name_); }
  std::string name_;
  std::vector<std::string>* trace_;
};

// Destroys another component, at once, from inside the pass.
struct Destroyer : SceneBehaviourExtend {
  // The victim is given as a pointer to a pointer, so a test can choose it after this component is
  // made.
  explicit Destroyer(engine::SceneObject** victim) : victim_(victim) { callLevel = 1; }
  void OnUpdate() override {
    // The pointer is cleared after the destruction, so a second pass finds null and does not
    // destroy the same object twice.
    if (*victim_) engine::World::Current().DestroyImmediate(**victim_);
    *victim_ = nullptr;
  }
  engine::SceneObject** victim_;
};

TEST_F(SceneBehaviourTest, ComponentsRunByCallLevelEvenWhenDisabled) {
  auto& a = engine::SceneObject::Create("a");
  a.AddComponent<Ordered>(3, "three", &trace);
  auto& one = engine::SceneObject::Create("b").AddComponent<Ordered>(1, "one", &trace);
  engine::SceneObject::Create("c").AddComponent<Ordered>(2, "two", &trace);
  // A disabled component keeps its place: "one" must still appear in every phase below.
  one.SetEnabled(false);

  SceneBehaviourManager::OnUpdate();
  EXPECT_EQ(trace, (std::vector<std::string>{"one", "two", "three"}));
  trace.clear();
  world->SetGuiPassesPerFrame(1);
  world->Step(0.03f);  // one fixed step
  EXPECT_EQ(trace, (std::vector<std::string>{"fixed one", "fixed two", "fixed three", "one", "two", "three",
                                             "late one", "late two", "late three", "gui one", "gui two",
                                             "gui three"}));
}

TEST_F(SceneBehaviourTest, DestroyedComponentsLeaveTheOrder) {
  auto& doomed = engine::SceneObject::Create("doomed");
  doomed.AddComponent<Ordered>(1, "doomed", &trace);
  engine::SceneObject::Create("kept").AddComponent<Ordered>(2, "kept", &trace);
  world->Destroy(doomed);
  Frames(1);  // destruction takes effect at the end of the frame
  // The doomed component may still have run in the frame that removed it, so the trace is emptied
  // before the pass under test.
  trace.clear();
  SceneBehaviourManager::OnUpdate();
  EXPECT_EQ(SceneBehaviourManager::Components().size(), 1u);
  EXPECT_EQ(trace, std::vector<std::string>{"kept"});
}

TEST_F(SceneBehaviourTest, DestroyingDuringAPassSkipsNoOtherComponent) {
  engine::SceneObject* victim = nullptr;
  engine::SceneObject::Create("killer").AddComponent<Destroyer>(&victim);
  auto& v = engine::SceneObject::Create("victim");
  v.AddComponent<Ordered>(2, "victim", &trace);
  victim = &v;
  engine::SceneObject::Create("after").AddComponent<Ordered>(3, "after", &trace);

  // The order is now killer 1, victim 2, after 3. The killer removes the victim before its turn,
  // so the pass must not call it and must still reach "after"; two components remain.
  SceneBehaviourManager::OnUpdate();
  EXPECT_EQ(trace, std::vector<std::string>{"after"});
  EXPECT_EQ(SceneBehaviourManager::Components().size(), 2u);
}

TEST_F(SceneBehaviourTest, CompareOrdersByCallLevel) {
  auto& o = engine::SceneObject::Create("o");
  auto& low = o.AddComponent<Ordered>(1, "low", &trace);
  auto& high = o.AddComponent<Ordered>(5, "high", &trace);
  auto& same = o.AddComponent<Ordered>(1, "same", &trace);
  EXPECT_EQ(SceneBehaviourManager::Compare(high, low), 1);
  EXPECT_EQ(SceneBehaviourManager::Compare(low, same), 0);
  EXPECT_EQ(SceneBehaviourManager::Compare(low, high), -1);
  // Joining twice does not run a component twice; one level keeps the order of joining.
  SceneBehaviourManager::Add(low);
  // They joined as low, high, same, so level 1 gives low and then same, and level 5 comes last.
  SceneBehaviourManager::OnUpdate();
  EXPECT_EQ(trace, (std::vector<std::string>{"low", "same", "high"}));
}

}  // namespace
