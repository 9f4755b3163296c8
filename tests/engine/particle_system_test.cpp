// Particle system state: play, pause, stop, emission, the one-shot cycle; and the engine's types in scene files.

#include "engine/render/particle_system.h"

#include <gtest/gtest.h>

#include "../support/log_capture.h"
#include "engine/render/animator.h"
#include "engine/reflect/register_types.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"

namespace {

using engine::ParticleSystem;

// `log` is declared before `world`, so it is constructed first and destroyed last, and is in place
// while the world is built and torn down.
class ParticleSystemTest : public ::testing::Test {
 protected:
  testing_support::LogCapture log;
  engine::World world;
};

TEST_F(ParticleSystemTest, PlaysOnCreationAndEmitsAtItsRate) {
  auto& ps = engine::SceneObject::Create("fx").AddComponent<ParticleSystem>();
  EXPECT_TRUE(ps.IsPlaying());
  EXPECT_TRUE(ps.IsEmitting());
  // 0.55 seconds is worth 5.5 particles and only whole ones appear. The half keeps rounding from
  // tipping the count.
  ps.Simulate(0.55f);
  EXPECT_EQ(ps.ParticleCount(), 5);  // 10 a second
}

TEST_F(ParticleSystemTest, PauseFreezesAndPlayResumes) {
  auto& ps = engine::SceneObject::Create("fx").AddComponent<ParticleSystem>();
  ps.Simulate(1.0f);
  ps.Pause();
  EXPECT_TRUE(ps.IsPaused());
  EXPECT_FALSE(ps.IsEmitting());
  // Ten more seconds would bring about 100 particles if time still ran; both the count and the
  // clock must hold.
  ps.Simulate(10.0f);
  EXPECT_EQ(ps.ParticleCount(), 10);
  EXPECT_NEAR(ps.Time(), 1.0f, 1e-5f);
  ps.Play();
  EXPECT_TRUE(ps.IsPlaying());
  EXPECT_NEAR(ps.Time(), 1.0f, 1e-5f) << "resumes where it paused";
}

TEST_F(ParticleSystemTest, StopEndsEmissionAndParticlesDieOut) {
  auto& ps = engine::SceneObject::Create("fx").AddComponent<ParticleSystem>();
  ps.startLifetime = 1;
  ps.Simulate(0.5f);
  ps.Stop();
  EXPECT_FALSE(ps.IsPlaying());
  // Between Stop and the last particle's death the system is neither playing nor stopped, so the
  // two queries are not opposites.
  EXPECT_FALSE(ps.IsStopped()) << "particles still alive";
  ps.Simulate(1.0f);
  EXPECT_EQ(ps.ParticleCount(), 0);
  EXPECT_TRUE(ps.IsStopped());
}

TEST_F(ParticleSystemTest, OneShotCycleStopsOnceItsParticlesHaveDied) {
  auto& object = engine::SceneObject::Create("fx");
  // Configured before it is attached, because a component added with its defaults starts playing
  // at once.
  auto p = std::make_unique<ParticleSystem>();
  p->loop = false;
  p->duration = 1;
  p->startLifetime = 0.5f;
  // With no steady emission, the three from Emit are the only particles to count.
  p->rateOverTime = 0;
  auto& ps = static_cast<ParticleSystem&>(object.AddComponent(std::move(p)));
  ps.Emit(3);
  // 1.2 seconds passes both the one-second cycle and the half-second lifetimes, and stopping by
  // itself needs both.
  ps.Simulate(1.2f);
  EXPECT_FALSE(ps.IsEmitting());
  EXPECT_TRUE(ps.IsStopped());
  // A running total, unaffected by the particles having died.
  EXPECT_EQ(ps.EmittedCount(), 3);
}

TEST_F(ParticleSystemTest, EmitIsBoundedAndIgnoresNonPositiveCounts) {
  auto& ps = engine::SceneObject::Create("fx").AddComponent<ParticleSystem>();
  // Ends steady emission, so the counts below come from Emit alone, which still works on a stopped
  // system.
  ps.Stop();
  ps.maxParticles = 50;
  ps.Emit(-4);
  ps.Emit(0);
  EXPECT_EQ(ps.ParticleCount(), 0);
  // The request is cut to the room under maxParticles, here 50, so a huge count costs no more than
  // a full system.
  ps.Emit(2'000'000'000);
  EXPECT_EQ(ps.ParticleCount(), 50);
}

TEST_F(ParticleSystemTest, PlayStopAndPauseReachChildrenUnlessAskedNot) {
  auto& root = engine::SceneObject::Create("root");
  auto& child = engine::SceneObject::Create("child");
  child.GetPlacement().SetParent(&root);
  auto& top = root.AddComponent<ParticleSystem>();
  auto& below = child.AddComponent<ParticleSystem>();
  top.Stop();
  EXPECT_FALSE(below.IsPlaying());
  // The child was stopped along with the root, so its staying stopped shows that false limits the
  // call to this system.
  top.Play(false);
  EXPECT_FALSE(below.IsPlaying());
  top.Play();
  EXPECT_TRUE(below.IsPlaying());
  top.Pause();
  EXPECT_TRUE(below.IsPaused());
}

TEST_F(ParticleSystemTest, SceneFilesNameTheEngineTypes) {
  // Comes before loading, because the scene text names component types by string.
  engine::RegisterEngineTypes();
  std::string error;
  ASSERT_TRUE(engine::LoadSceneFromText(R"({"objects": [{"name": "fx", "components": [
      {"type": "ParticleSystem", "fields": {"loop": false, "duration": 2.5, "playOnAwake": false}},
      {"type": "Renderer", "fields": {"sortingLayerName": "Effects", "sortingOrder": 7}},
      {"type": "Animator", "fields": {"states": [{"name": "spin", "length": 3}], "defaultState": "spin"}}]}]})",
                                        &error))
      << error;
  engine::SceneObject* fx = world.Find("fx");
  ASSERT_NE(fx, nullptr);
  auto* ps = fx->GetComponent<ParticleSystem>();
  ASSERT_NE(ps, nullptr);
  EXPECT_FALSE(ps->loop);
  EXPECT_FLOAT_EQ(ps->duration, 2.5f);
  // Creation normally starts playback, so the loaded playOnAwake value must take effect before
  // that start.
  EXPECT_FALSE(ps->IsPlaying());
  auto* renderer = fx->GetComponent<engine::Renderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->sortingLayerName, "Effects");
  EXPECT_EQ(renderer->sortingOrder, 7);
  auto* animator = fx->GetComponent<engine::Animator>();
  ASSERT_NE(animator, nullptr);
  // The default state is current straight after loading, with no world step in between.
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("spin"));
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).length, 3);
  EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
