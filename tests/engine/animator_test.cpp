// Animator state: play, cross-fade with a duration, normalised time on scaled time, and bad names.

#include "engine/render/animator.h"

#include <gtest/gtest.h>

#include "../support/log_capture.h"
#include "engine/base/time.h"
#include "engine/scene/world.h"

namespace {

using engine::Animator;

// The log is declared before the world, so it is built first and destroyed last, and messages
// logged while the world is torn down still find it alive.
class AnimatorTest : public ::testing::Test {
 protected:
  // The two numbers are length and speed: one pass of idle takes 2 s, one pass of attack 0.5 / 2 =
  // 0.25 s. The fixture's world is already there when the object is created.
  Animator& Make() {
    auto& object = engine::SceneObject::Create("hero");
    auto& a = object.AddComponent<Animator>();
    a.AddState({"idle", 2, 1, true});
    a.AddState({"attack", 0.5f, 2, false});
    return a;
  }
  testing_support::LogCapture log;
  engine::World world;
};

TEST_F(AnimatorTest, DefaultStateFromTheSceneFieldsIsCurrentOnCreation) {
  auto& object = engine::SceneObject::Create("o");
  // The fields are filled in before the component joins the object. The default is the second
  // state in the list, so falling back to the first one would fail here.
  auto a = std::make_unique<Animator>();
  a->states = {{"walk", 1, 1, true}, {"jump", 1, 1, false}};
  a->defaultState = "jump";
  auto& added = static_cast<Animator&>(object.AddComponent(std::move(a)));
  EXPECT_TRUE(added.GetCurrentAnimatorStateInfo(0).IsName("jump"));
  EXPECT_EQ(added.GetNextAnimatorStateInfo(0).shortNameHash, 0);
}

TEST_F(AnimatorTest, NormalisedTimeFollowsScaledTimeLengthAndSpeed) {
  Animator& a = Make();
  a.Play("idle");
  world.Step(0.5f);
  EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 1e-5f);
  engine::Time::SetTimeScale(0);
  world.Step(0.5f);
  // Half a second at scale 0 adds nothing. The scale is then put back to 1, as it is static and
  // would freeze the attack step below.
  EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 1e-5f);
  engine::Time::SetTimeScale(1);
  a.Play("attack");  // length 0.5 at speed 2: one pass in 0.25 s
  world.Step(0.5f);
  EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 2.0f, 1e-5f) << "time runs on past 1";
}

TEST_F(AnimatorTest, CrossFadeRunsForItsDurationThenTakesOver) {
  Animator& a = Make();
  a.Play("idle");
  // The arguments are duration in seconds, layer, and the normalised time at which the new state
  // starts.
  a.CrossFade("attack", 0.3f, 0, 0.1f);
  EXPECT_TRUE(a.IsInTransition(0));
  auto next = a.GetNextAnimatorStateInfo(0);
  EXPECT_EQ(next.shortNameHash, Animator::StringToHash("attack"));
  EXPECT_NEAR(next.normalizedTime, 0.1f, 1e-6f);
  a.Advance(0.2f);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("idle"));
  EXPECT_NEAR(a.TransitionProgress(0), 2.0f / 3, 1e-5f);
  a.Advance(0.1f);
  EXPECT_FALSE(a.IsInTransition(0));
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("attack"));
  // The incoming state runs during the fade as well: 0.1 at the start plus 0.3 s * 2 / 0.5 gives
  // 1.3.
  EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f + 0.3f * 2 / 0.5f, 1e-4f);
}

TEST_F(AnimatorTest, ZeroDurationFadeAndPlayEndARunningFade) {
  Animator& a = Make();
  a.CrossFade("attack", 0);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("attack"));
  a.CrossFade("idle", 1);
  a.Play("attack");
  EXPECT_FALSE(a.IsInTransition(0));
}

TEST_F(AnimatorTest, UnknownStateOrLayerWarnsAndChangesNothing) {
  Animator& a = Make();
  a.Play("idle");
  a.Play("fly");
  a.CrossFade("fly", 0.2f);
  a.Play("attack", 3);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("idle"));
  EXPECT_FALSE(a.IsInTransition(0));
  // One warning for each bad call: the unknown name in Play, the same name in CrossFade, and layer
  // 3.
  EXPECT_EQ(log.Of(engine::LogType::Warning).size(), 3u);
  EXPECT_EQ(a.GetCurrentAnimatorStateInfo(7).shortNameHash, 0);
}

TEST_F(AnimatorTest, StateHashesAreStableAndNeverZero) {
  EXPECT_EQ(Animator::StringToHash("idle"), Animator::StringToHash("idle"));
  EXPECT_NE(Animator::StringToHash("idle"), Animator::StringToHash("run"));
  // A hash of 0 in a state info means there is no state, so a name must not hash to it.
  EXPECT_NE(Animator::StringToHash(""), 0);
}

}  // namespace
