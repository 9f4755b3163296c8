/*
 * Pins down the order in which a World drives its components, and how objects, references, posted
 * work and time behave around a frame. Probe components append a line to a shared trace for each
 * callback, and the tests compare that trace with the exact sequence expected. Changes such as
 * AddComponent, SetActive and Destroy act partly at once and partly in World::Step, so many tests
 * look at the trace both before and after a step. Each test makes its own World before any
 * SceneObject, since SceneObject::Create is not told which world to use.
 */
#include "engine/scene/world.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/time.h"

namespace {

using namespace engine;

// Points at the running fixture's trace. SetUp must set it before the first Probe is made, because
// Note writes through it unchecked. The worlds are locals of the test bodies, so they are gone
// before the trace is.
std::vector<std::string>* g_trace = nullptr;

struct Probe : Component {
  std::string tag;
  explicit Probe(std::string t = "p") : tag(std::move(t)) {}
  // An entry is the tag, a dot and the callback, for example "a.frame"; the tags tell apart probes
  // that share a trace.
  void Note(const char* what) { g_trace->push_back(tag + "." + what); }
  void OnCreated() override { Note("created"); }
  void OnEnabled() override { Note("enabled"); }
  void OnStarted() override { Note("started"); }
  void OnFrame() override { Note("frame"); }
  void OnLateFrame() override { Note("late"); }
  void OnDisabled() override { Note("disabled"); }
  void OnDestroyed() override { Note("destroyed"); }
  void OnQuitting() override { Note("quit"); }
};

class WorldTest : public ::testing::Test {
 protected:
  // Console echo is a static setting, so TearDown has to turn it back on for tests outside this
  // fixture.
  void SetUp() override {
    g_trace = &trace;
    Debug::SetConsoleEcho(false);
  }
  void TearDown() override { Debug::SetConsoleEcho(true); }
  std::vector<std::string> trace;
};

TEST_F(WorldTest, CallbacksRunInEngineOrderAndAddOrder) {
  World world;
  auto& a = SceneObject::Create("A");
  a.AddComponent<Probe>("a");
  auto& b = SceneObject::Create("B");
  b.AddComponent<Probe>("b");
  // Creation and enabling happen inside AddComponent, before any step.
  EXPECT_EQ(trace, (std::vector<std::string>{"a.created", "a.enabled", "b.created", "b.enabled"}));
  trace.clear();
  world.Step(1.0f / 30);
  // A component is started just before its own first frame call, not in a separate pass, so b
  // starts after a.frame. The late calls do form a second pass, after the frame calls of both.
  EXPECT_EQ(trace, (std::vector<std::string>{"a.started", "a.frame", "b.started", "b.frame", "a.late", "b.late"}));
  trace.clear();
  world.Step(1.0f / 30);
  EXPECT_EQ(trace, (std::vector<std::string>{"a.frame", "b.frame", "a.late", "b.late"}));
}

TEST_F(WorldTest, InactiveObjectDefersCreationUntilActivated) {
  World world;
  auto& o = SceneObject::Create("O");
  // Deactivated before the probe is added; the other way round, AddComponent would run the
  // callbacks at once.
  o.SetActive(false);
  o.AddComponent<Probe>("p");
  EXPECT_TRUE(trace.empty());
  world.Step(0.1f);
  EXPECT_TRUE(trace.empty());
  o.SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"p.created", "p.enabled"}));
}

TEST_F(WorldTest, ParentDeactivationReachesChildren) {
  World world;
  auto& parent = SceneObject::Create("P");
  auto& child = SceneObject::Create("C");
  child.GetPlacement().SetParent(&parent);
  child.AddComponent<Probe>("c");
  trace.clear();
  parent.SetActive(false);
  EXPECT_FALSE(child.ActiveInHierarchy());
  // Only the inherited state changes: the child's own flag stays set, although its component has
  // been disabled.
  EXPECT_TRUE(child.ActiveSelf());
  EXPECT_EQ(trace, (std::vector<std::string>{"c.disabled"}));
  // Lookup by name still finds a child that is inactive in the hierarchy.
  EXPECT_EQ(parent.GetPlacement().Find("C"), &child);
}

TEST_F(WorldTest, DestructionIsDeferredToFrameEndAndRefsReadNull) {
  World world;
  auto& o = SceneObject::Create("Doomed");
  auto& p = o.AddComponent<Probe>("d");
  Ref<SceneObject> obj_ref(&o);
  Ref<Probe> comp_ref(&p);
  trace.clear();
  world.Destroy(o);
  EXPECT_TRUE(obj_ref);  // still there until the frame ends
  // Destroy disables at once but leaves the object in place; OnDestroyed waits for the end of the
  // next Step. Code that runs in between can still reach the object through a Ref.
  EXPECT_EQ(trace, (std::vector<std::string>{"d.disabled"}));
  world.Step(0.1f);
  EXPECT_FALSE(obj_ref);
  EXPECT_FALSE(comp_ref);
  EXPECT_EQ(trace, (std::vector<std::string>{"d.disabled", "d.destroyed"}));
  EXPECT_EQ(world.Find("Doomed"), nullptr);
}

TEST_F(WorldTest, ComponentAddedDuringFrameStartsNextFrame) {
  struct Spawner : Component {
    bool done = false;
    void OnFrame() override {
      // Without the flag a further Probe would be added on the second step and spoil the trace.
      if (!done) {
        done = true;
        Owner().AddComponent<Probe>("late");
      }
    }
  };
  World world;
  SceneObject::Create("S").AddComponent<Spawner>();
  world.Step(0.1f);
  // The new component misses the rest of the frame it was added in, late pass included; its start
  // waits for the next step.
  EXPECT_EQ(trace, (std::vector<std::string>{"late.created", "late.enabled"}));
  trace.clear();
  world.Step(0.1f);
  EXPECT_EQ(trace, (std::vector<std::string>{"late.started", "late.frame", "late.late"}));
}

TEST_F(WorldTest, ThrowingComponentIsReportedAndOthersRun) {
  struct Thrower : Component {
    void OnFrame() override { throw std::runtime_error("bad frame"); }
  };
  std::vector<std::string> errors;
  // The handler holds a reference to the local error list, so it is removed by id before that list
  // goes out of scope.
  auto id = Debug::AddMainThreadHandler([&](const std::string& t, const std::string&, LogType type) {
    if (type == LogType::Exception) errors.push_back(t);
  });
  World world;
  // The thrower is added first, so "after.frame" can appear only if the frame pass carries on past
  // the exception.
  SceneObject::Create("T").AddComponent<Thrower>();
  SceneObject::Create("P").AddComponent<Probe>("after");
  trace.clear();
  world.Step(0.1f);
  Debug::RemoveHandler(id);
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_NE(std::find(trace.begin(), trace.end(), "after.frame"), trace.end());
}

TEST_F(WorldTest, SurvivorsOutliveSceneUnload) {
  World world;
  auto& keep = SceneObject::Create("Keep");
  auto& keep_child = SceneObject::Create("KeepChild");
  keep_child.GetPlacement().SetParent(&keep);
  // Called on the child on purpose: Keep is never marked directly, yet it must survive along with
  // the child.
  keep_child.MarkSurviveSceneLoads();  // marks the root
  SceneObject::Create("Drop");
  world.UnloadSceneObjects();
  EXPECT_NE(world.Find("Keep"), nullptr);
  EXPECT_NE(world.Find("KeepChild"), nullptr);
  EXPECT_EQ(world.Find("Drop"), nullptr);
}

TEST_F(WorldTest, PostedWorkRunsOnMainThreadNextFrame) {
  World world;
  // A default-constructed id names no thread, so it serves as "has not run yet".
  std::thread::id ran_on;
  std::thread worker([&] { world.Post([&] { ran_on = std::this_thread::get_id(); }); });
  // Joining first makes sure the work is already queued, so the check below shows that Post itself
  // does not run it.
  worker.join();
  EXPECT_EQ(ran_on, std::thread::id{});
  world.Step(0.1f);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST_F(WorldTest, TimeScalesButUnscaledDoesNot) {
  World world;
  Time::SetTimeScale(0.5f);
  world.Step(0.2f);
  // 0.2 s at scale 0.5 gives 0.1 s of game time. The totals below match this single step, so they
  // also need the clocks and frame count to begin at zero for this world.
  EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.1f);
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.2f);
  EXPECT_NEAR(Time::TimeSinceStart(), 0.1, 1e-6);
  EXPECT_NEAR(Time::UnscaledTime(), 0.2, 1e-6);
  EXPECT_EQ(Time::FrameCount(), 1);
}

TEST_F(WorldTest, QuitReachesEveryLiveComponentOnce) {
  World world;
  SceneObject::Create("A").AddComponent<Probe>("a");
  SceneObject::Create("B").AddComponent<Probe>("b");
  trace.clear();
  world.Quit();
  // The second call must add nothing to the trace, so quitting twice is harmless to the
  // components.
  world.Quit();
  EXPECT_EQ(trace, (std::vector<std::string>{"a.quit", "b.quit"}));
}

TEST_F(WorldTest, PlacementFollowsParent) {
  World world;
  auto& parent = SceneObject::Create("P");
  parent.GetPlacement().SetPosition({10, 0, 0});
  parent.GetPlacement().SetEulerAngles({0, 90, 0});
  auto& child = SceneObject::Create("C");
  child.GetPlacement().SetParent(&parent, false);
  child.GetPlacement().SetLocalPosition({0, 0, 1});
  // A yaw of 90 degrees turns the parent's +z to world +x, so the child's local (0, 0, 1) lands at
  // (10 + 1, 0, 0).
  Vector3 p = child.GetPlacement().Position();
  EXPECT_NEAR(p.x, 11, 1e-4);
  EXPECT_NEAR(p.z, 0, 1e-4);
  // Re-parenting to the root keeps the world position.
  child.GetPlacement().SetParent(nullptr);
  // At the root, local and world positions coincide, so the local x must now read 11.
  EXPECT_NEAR(child.GetPlacement().LocalPosition().x, 11, 1e-4);
  // No cycles.
  child.GetPlacement().SetParent(&parent);
  // The child already hangs below the parent, so this request is ignored and the parent stays at
  // the root.
  parent.GetPlacement().SetParent(&child);
  EXPECT_EQ(parent.GetPlacement().Parent(), nullptr);
}

}  // namespace
