// The extension operations: text forms, recursive scene changes, XZ turns, animator and particle helpers.

#include "core/util/expand_method.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/json/number_text.h"
#include "core_fixture.h"
#include "engine/render/animator.h"
#include "engine/render/particle_system.h"

namespace {

using core::ExpandMethod;
using engine::Vector3;
using testing_support::CoreFixture;

// Compares the extension operations with results worked out by hand. The text and math tests call
// static functions on plain values, while the scene tests build small object trees in the fixture
// and check that a change to one node reaches the nodes below it. Animator tests drive time by
// hand with Advance, so fade positions are exact numbers and do not depend on a clock. Turned
// vectors are compared per axis within 1e-5, because sines and cosines of degree angles rarely
// give exact zeros.
void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(ExpandMethodText, SaveStringsJoinWithBars) {
  EXPECT_EQ(ExpandMethod::ToSaveString(Vector3{1, 2.5f, -3}), "1|2.5|-3");
  EXPECT_EQ(ExpandMethod::ToSaveString(engine::Vector2{0.1f, 100000}), "0.1|100000");
  EXPECT_EQ(ExpandMethod::ToSaveString(engine::Color{1, 0.5f, 0.25f, 1}), "1|0.5|0.25|1");
  // Bars go only between items, so an empty middle item shows as two bars in a row, and a single
  // item has none.
  const std::vector<std::string> list = {"a", "", "c"};
  EXPECT_EQ(ExpandMethod::ToSaveString(list), "a||c");
  EXPECT_EQ(ExpandMethod::ToSaveString(std::vector<std::string>{}), "");
  EXPECT_EQ(ExpandMethod::ToSaveString(std::vector<std::string>{"only"}), "only");
}

TEST(ExpandMethodText, GeneralNumberForm) {
  struct Case {
    float value;
    const char* text;
  };
  // The plain form holds for 1234567 and 0.0001, but 10000000 and 0.00001 switch to an exponent of
  // at least two digits with a sign. Digits are the fewest that still name the same float, which
  // is why a third ends in 4 after seven threes.
  for (const Case& c : std::vector<Case>{{0, "0"},
                                         {1, "1"},
                                         {-3, "-3"},
                                         {2.5f, "2.5"},
                                         {0.1f, "0.1"},
                                         {100000, "100000"},
                                         {1234567, "1234567"},
                                         {10000000, "1E+07"},
                                         {12345678, "1.2345678E+07"},
                                         {0.0001f, "0.0001"},
                                         {0.00001f, "1E-05"},
                                         {-1.5e-7f, "-1.5E-07"},
                                         {3.4028235e38f, "3.4028235E+38"},
                                         {1.0f / 3, "0.33333334"},
                                         {std::nanf(""), "NaN"},
                                         {-INFINITY, "-Infinity"}})
    EXPECT_EQ(core::GeneralFloatText(c.value), c.text) << c.text;
}

TEST(ExpandMethodMath, TurnsInTheXzPlane) {
  // A positive angle turns +X towards +Z here, and Vector3RotateInXZ2 turns the other way. Y
  // passes through unchanged in both.
  ExpectNear(ExpandMethod::Vector3RotateInXZ({1, 5, 0}, 90), {0, 5, 1});
  ExpectNear(ExpandMethod::Vector3RotateInXZ2({1, 5, 0}, 90), {0, 5, -1});
  const Vector3 v{0.3f, 2, -0.7f};
  // Equal angles through the two opposite turns must cancel out, which catches a sign error in
  // just one of them.
  ExpectNear(ExpandMethod::Vector3RotateInXZ2(ExpandMethod::Vector3RotateInXZ(v, 37), 37), v);
  // The point is turned about a centre: offset {2,0,0} - {1,0,0} = {1,0,0} turns to {0,0,-1}, and
  // adding the centre back gives {1,0,-1}. The direction is that of Vector3RotateInXZ2.
  ExpectNear(ExpandMethod::PostionRotateInXZ({2, 0, 0}, {1, 0, 0}, 90), {1, 0, -1});
}

TEST(ExpandMethodMath, RotationAngle) {
  struct Case {
    Vector3 dir, aim;
    float expected;
  };
  // The result covers the full circle and depends on argument order: +X to +Z is 270, while +Z to
  // +X is 90. The last two pairs have dot products just outside [-1, 1], where acos yields NaN
  // unless its input is clamped.
  for (const Case& c : std::vector<Case>{{{1, 0, 0}, {1, 0, 0}, 0},
                                         {{1, 0, 0}, {-1, 0, 0}, 180},
                                         {{1, 0, 0}, {0, 0, 1}, 270},
                                         {{0, 0, 1}, {1, 0, 0}, 90},
                                         {{1.0000001f, 0, 0}, {1.0000001f, 0, 0}, 0},  // dot a hair above 1
                                         {{-1.0000001f, 0, 0}, {1.0000001f, 0, 0}, 180}}) {
    float angle = ExpandMethod::GetRotationAngle(c.dir, c.aim);
    EXPECT_FALSE(std::isnan(angle));
    EXPECT_NEAR(angle, c.expected, 1e-3f);
  }
}

class ExpandMethodScene : public CoreFixture {};

TEST_F(ExpandMethodScene, LayerAndScaleReachEveryDescendant) {
  auto& root = engine::SceneObject::Create("root");
  auto& child = engine::SceneObject::Create("child");
  auto& grandchild = engine::SceneObject::Create("grandchild");
  child.GetPlacement().SetParent(&root);
  grandchild.GetPlacement().SetParent(&child);

  // The grandchild is the telling check, since a change that stopped at direct children would miss
  // it.
  ExpandMethod::SetLayer(root, 5);
  EXPECT_EQ(root.Layer(), 5);
  EXPECT_EQ(grandchild.Layer(), 5);

  ExpandMethod::SetScale(root.GetPlacement(), {2, 2, 2}, false);
  EXPECT_EQ(root.GetPlacement().LocalScale(), (Vector3{2, 2, 2}));
  EXPECT_EQ(child.GetPlacement().LocalScale(), (Vector3{1, 1, 1}));
  // With true, the same local scale is written to each node rather than shared out, so the nested
  // objects all read {3,3,3} locally.
  ExpandMethod::SetScale(root.GetPlacement(), {3, 3, 3}, true);
  EXPECT_EQ(grandchild.GetPlacement().LocalScale(), (Vector3{3, 3, 3}));
}

// Counts how often its object becomes enabled, through a pointer to a counter that the test owns.
struct ActivityCounter : engine::Component {
  int* enables;
  explicit ActivityCounter(int* e) : enables(e) {}
  void OnEnabled() override { ++*enables; }
};

TEST_F(ExpandMethodScene, SetActiveOptimizeChangesOnlyWhatDiffers) {
  int enables = 0;
  auto& o = engine::SceneObject::Create("o");
  o.AddComponent<ActivityCounter>(&enables);
  ExpandMethod::SetActiveOptimize(o, true);
  // The total is one after both adding the component and asking for a state the object already
  // has, so the redundant request fired no second callback.
  EXPECT_EQ(enables, 1);
  ExpandMethod::SetActiveOptimize(o, false);
  EXPECT_FALSE(o.ActiveSelf());
  ExpandMethod::SetActiveOptimize(o, true);
  // Going off and on again is a real change and raises the count from 1 to 2.
  EXPECT_EQ(enables, 2);
}

TEST_F(ExpandMethodScene, CustomCrossFadeLeavesARunningFadeAlone) {
  auto& a = engine::SceneObject::Create("a").AddComponent<engine::Animator>();
  a.AddState({"idle", 1, 1, true});
  a.AddState({"run", 1, 1, true});
  a.Play("idle");

  ExpandMethod::CustomCrossFade(a, "idle", 0, 0.5f);
  EXPECT_FALSE(a.IsInTransition(0)) << "already the current state";
  ExpandMethod::CustomCrossFade(a, "run", 0, 0.5f);
  EXPECT_TRUE(a.GetNextAnimatorStateInfo(0).IsName("run"));
  a.Advance(0.2f);
  ExpandMethod::CustomCrossFade(a, "run", 0, 0.5f);  // already the next state: the fade goes on
  // 0.2 s of a 0.5 s fade is 0.4. Had the repeated request restarted the fade, the progress would
  // be back at 0.
  EXPECT_NEAR(a.TransitionProgress(0), 0.4f, 1e-5f);
}

TEST_F(ExpandMethodScene, CrossFadeProgressIsTheCurrentStatesFractionWhileFading) {
  auto& a = engine::SceneObject::Create("a").AddComponent<engine::Animator>();
  a.AddState({"idle", 2, 1, true});
  a.AddState({"run", 1, 1, true});
  a.Play("idle", 0, 1.0f);
  // Idle stands at normalized time 1.0, whose fraction is 0, so the 1 returned here comes from the
  // no-fade case and not from the state's time.
  EXPECT_EQ(ExpandMethod::GetCrossFadeProgress(a, 0), 1.0f) << "no fade";
  a.CrossFade("run", 1.0f);
  a.Advance(0.5f);  // idle: 1 + 0.5 / 2
  // The fade itself is half done by now (0.5 of 1.0 s), yet the value is 0.25, the fraction of
  // idle's time 1.25.
  EXPECT_NEAR(ExpandMethod::GetCrossFadeProgress(a, 0), 0.25f, 1e-5f);
  a.Advance(0.6f);  // the fade is over
  EXPECT_EQ(ExpandMethod::GetCrossFadeProgress(a, 0), 1.0f);
}

TEST_F(ExpandMethodScene, ParticleHelpersReachTheWholeTree) {
  auto& root = engine::SceneObject::Create("fx");
  auto& child = engine::SceneObject::Create("child");
  auto& grandchild = engine::SceneObject::Create("grandchild");
  child.GetPlacement().SetParent(&root);
  grandchild.GetPlacement().SetParent(&child);
  std::vector<engine::ParticleSystem*> systems;
  for (auto* o : {&root, &child, &grandchild}) {
    auto& ps = o->AddComponent<engine::ParticleSystem>();
    // Stopped up front, so that playing in the check below can only come from RecursionPlay.
    ps.Stop();
    systems.push_back(&ps);
  }

  ExpandMethod::RecursionPlay(root);
  for (auto* ps : systems) EXPECT_TRUE(ps->IsPlaying());
  // Pausing starts at the child and works downwards only, so the root at index 0 keeps playing.
  ExpandMethod::RecursionPause(child);
  EXPECT_TRUE(systems[0]->IsPlaying());
  EXPECT_TRUE(systems[1]->IsPaused());
  EXPECT_TRUE(systems[2]->IsPaused());
  // The tree is mixed at this point, one system playing and two paused, and stopping must clear
  // both states.
  ExpandMethod::RecursionStop(root);
  for (auto* ps : systems) EXPECT_FALSE(ps->IsPlaying() || ps->IsPaused());
}

}  // namespace
