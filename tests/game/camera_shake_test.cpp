// Camera shake: the presets' numbers, an instance's fades, the shaker's pose and the registry by tag.

#include <gtest/gtest.h>

#include <memory>

#include "../support/log_capture.h"
#include "engine/input/input.h"
#include "engine/scene/world.h"
#include "game/camera_shake.h"

namespace {

using engine::Vector3;
using game::CameraShakeInstance;
using game::CameraShakePresets;
using game::CameraShaker;
using game::CameraShakerManager;
using game::CameraShakeState;
using game::ShakePtr;

// One row of the preset table. The preset is held as a function rather than a finished shake, so
// the test can call it twice and see that two separate instances come out.
struct PresetCase {
  const char* name;
  ShakePtr (*make)();
  float magnitude, roughness, fade_in, fade_out;
  Vector3 pos, rot;
};

class ShakePreset : public ::testing::TestWithParam<PresetCase> {};

TEST_P(ShakePreset, HasItsNumbers) {
  const PresetCase& c = GetParam();
  ShakePtr s = c.make();
  EXPECT_FLOAT_EQ(s->Magnitude, c.magnitude);
  EXPECT_FLOAT_EQ(s->Roughness, c.roughness);
  EXPECT_FLOAT_EQ(s->FadeInDuration(), c.fade_in);
  EXPECT_FLOAT_EQ(s->FadeOutDuration(), c.fade_out);
  EXPECT_EQ(s->PositionInfluence, c.pos);
  EXPECT_EQ(s->RotationInfluence, c.rot);
  // The four-value form: fades in when it has a fade-in, else starts at full strength.
  EXPECT_EQ(s->Sustain(), c.fade_in > 0);
  // Bump, with a fade-in of 0.1, starts at level 0 and sustained; Explosion, with none, starts at
  // level 1 and not sustained.
  EXPECT_FLOAT_EQ(s->NormalizedFadeTime(), c.fade_in > 0 ? 0.0f : 1.0f);
  EXPECT_TRUE(s->DeleteOnInactive);
  // The starting tick is held only to a range, -100 to 99 inclusive, unlike the exact numbers
  // above.
  EXPECT_GE(s->Tick(), -100);
  EXPECT_LE(s->Tick(), 99);
  EXPECT_NE(c.make(), s);  // a new instance each time
}

// The final lambda names each case after its preset. GoogleTest needs these names to be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, ShakePreset,
    ::testing::Values(
        PresetCase{"Bump", &CameraShakePresets::Bump, 2.5f, 4, 0.1f, 0.75f, {0.15f, 0.15f, 0.15f}, {1, 1, 1}},
        PresetCase{"Explosion", &CameraShakePresets::Explosion, 5, 10, 0, 1.5f, {0.25f, 0.25f, 0.25f}, {4, 1, 1}},
        PresetCase{"Earthquake", &CameraShakePresets::Earthquake, 0.6f, 3.5f, 2, 10, {0.25f, 0.25f, 0.25f}, {1, 1, 4}},
        PresetCase{"BadTrip", &CameraShakePresets::BadTrip, 10, 0.15f, 5, 10, {0, 0, 0.15f}, {2, 1, 4}},
        PresetCase{"HandheldCamera", &CameraShakePresets::HandheldCamera, 1, 0.25f, 5, 10, {0, 0, 0}, {1, 0.5f, 0.5f}},
        PresetCase{"Vibration", &CameraShakePresets::Vibration, 0.4f, 20, 2, 2, {0, 0.15f, 0}, {1.25f, 0, 4}},
        PresetCase{"RoughDriving", &CameraShakePresets::RoughDriving, 1, 2, 1, 1, {0, 0, 0}, {1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShakeInstance, StatesAndFades) {
  CameraShakeInstance held(0.4f, 2);
  EXPECT_TRUE(held.Sustain());
  EXPECT_EQ(held.CurrentState(), CameraShakeState::Sustained);  // sustained even at fade level 0
  held.StartFadeIn(1);
  EXPECT_EQ(held.CurrentState(), CameraShakeState::FadingIn);
  // A zero duration jumps straight to the end level, without waiting for an update; the fade-out
  // below does the same in the other direction.
  held.StartFadeIn(0);
  EXPECT_FLOAT_EQ(held.NormalizedFadeTime(), 1);
  held.StartFadeOut(0);
  EXPECT_FLOAT_EQ(held.NormalizedFadeTime(), 0);
  // Inactive needs both a level of 0 and the sustain gone: the same level 0 counted as sustained
  // at the top of this test.
  EXPECT_EQ(held.CurrentState(), CameraShakeState::Inactive);
}

TEST(ShakeInstance, WithoutAnyFadeTimeEndsInsteadOfDividingByZero) {
  engine::World world;
  CameraShakeInstance s(1, 10, 0, 0);
  // Stepping the world first gives the engine clock a real frame time of 1/30 s before the shake
  // is updated by hand.
  world.Step(1.0f / 30);
  const Vector3 offset = s.UpdateShake();
  // A division by a zero fade time would show up here as an infinity or a NaN.
  EXPECT_TRUE(std::isfinite(offset.x) && std::isfinite(offset.y) && std::isfinite(offset.z));
  EXPECT_EQ(s.CurrentState(), CameraShakeState::Inactive);
}

// Input and the shaker registry are static and outlive a test, so both are cleared before and
// after each one.
class ShakerTest : public ::testing::Test {
 protected:
  ShakerTest() {
    engine::Input::Reset();
    CameraShakerManager::ResetForTests();
  }
  ~ShakerTest() override {
    // The world goes first, so its shakers are destroyed while the registry still holds their
    // entries; only then is the registry emptied.
    world.reset();
    CameraShakerManager::ResetForTests();
    engine::Input::Reset();
  }
  // The shaker is built and its flag set before it joins the object, because adding a component to
  // an active object runs its creation callbacks at once. Setting isUICamera afterwards would come
  // too late for them.
  CameraShaker& MakeShaker(const std::string& name, Vector3 local, bool ui_camera = true) {
    auto& object = world->CreateObject(name);
    object.GetPlacement().SetLocalPosition(local);
    auto shaker = std::make_unique<CameraShaker>();
    shaker->isUICamera = ui_camera;
    return static_cast<CameraShaker&>(object.AddComponent(std::move(shaker)));
  }
  void Frames(int n) {
    // Thirty frames make one second of engine time.
    for (int i = 0; i < n; ++i) world->Step(1.0f / 30);
  }

  testing_support::LogCapture log;
  std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
};

TEST_F(ShakerTest, OneShotPeaksAtHalfASecondAndIsGoneAfterOne) {
  CameraShaker& shaker = MakeShaker("Cam", {0, 0, -70});
  // The test's own ShakePtr keeps the instance readable after the shaker has dropped it.
  ShakePtr s = shaker.ShakeOnce(1, 10, 1, 1);
  // Two steps a frame: 15 frames make one second of fade-in.
  Frames(14);
  // 14 frames at two steps of 1/30 s are 28/30 of the fade-in, just short of full; two more bring
  // it to 32/30 and past the peak.
  EXPECT_EQ(s->CurrentState(), CameraShakeState::FadingIn);
  Frames(2);
  EXPECT_NE(s->CurrentState(), CameraShakeState::FadingIn);
  EXPECT_FALSE(shaker.ShakeInstances().empty());
  Frames(17);  // one more second of fade-out at twice the rate, and the drop
  EXPECT_TRUE(shaker.ShakeInstances().empty());
  EXPECT_EQ(s->CurrentState(), CameraShakeState::Inactive);
}

TEST_F(ShakerTest, HeldShakeLastsUntilRemovedAndThePoseReturns) {
  CameraShaker& shaker = MakeShaker("Cam", {0, 0, -70});
  auto& place = shaker.GetPlacement();
  shaker.StartShake(0.4f, 2, 1);
  // Three seconds, well beyond the one-second fade-in, so a shake that ended by itself would be
  // gone by now.
  Frames(90);
  ASSERT_EQ(shaker.ShakeInstances().size(), 1u);
  EXPECT_EQ(shaker.ShakeInstances()[0]->CurrentState(), CameraShakeState::Sustained);
  EXPECT_FLOAT_EQ(place.LocalPosition().z, -70);  // the UI camera keeps its depth
  // Depth was just shown to be unchanged, so a difference here means x or y has moved.
  EXPECT_NE(place.LocalPosition(), (Vector3{0, 0, -70}));

  shaker.RemoveAllShaker();
  // The resting pose is checked after a further frame, not straight after the removal.
  Frames(1);
  EXPECT_EQ(place.LocalPosition(), (Vector3{0, 0, -70}));
  EXPECT_EQ(place.LocalRotation(), engine::Quaternion::Identity());
}

TEST_F(ShakerTest, ReEnablingTakesTheNewDepthAndDisabledShakesWait) {
  CameraShaker& shaker = MakeShaker("Cam", {0, 0, -70});
  Frames(1);
  shaker.SetEnabled(false);
  // Moved while disabled: the shaker must neither pull the object back now nor restore the old
  // depth of -70 later.
  shaker.GetPlacement().SetLocalPosition({0, 25, -40});
  // A disabled shaker still accepts a shake; it just does not advance it.
  ShakePtr s = shaker.ShakeOnce(1, 10, 1, 1);
  Frames(30);
  EXPECT_FLOAT_EQ(s->NormalizedFadeTime(), 0);  // frozen while disabled
  EXPECT_EQ(shaker.GetPlacement().LocalPosition(), (Vector3{0, 25, -40}));

  shaker.SetEnabled(true);
  // Read before any frame runs, so the new depth is taken by enabling itself and not by the next
  // update.
  EXPECT_FLOAT_EQ(shaker.UiZ(), -40);
  Frames(1);
  EXPECT_GT(s->NormalizedFadeTime(), 0);
  EXPECT_FLOAT_EQ(shaker.GetPlacement().LocalPosition().z, -40);
}

TEST_F(ShakerTest, NotAUiCameraSitsAtItsParentsOrigin) {
  CameraShaker& shaker = MakeShaker("Cam", {0, 0, -70}, false);
  Frames(1);
  // The starting depth of -70 is discarded: without the UI flag the shaker does not preserve the
  // position it was given.
  EXPECT_EQ(shaker.GetPlacement().LocalPosition(), Vector3{});
}

TEST_F(ShakerTest, RegistryByTagKeepsTheFirstAndSurvivesARefusedDuplicate) {
  CameraShaker& first = MakeShaker("Cam", {});
  CameraShaker& second = MakeShaker("Cam", {});
  // The duplicate is reported as it is added, before any frame, and the first shaker keeps the
  // tag.
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(log.Errors()[0], "有重复的CameraShake tag ：Cam sceneObject :Cam");
  EXPECT_EQ(CameraShakerManager::GetCameraShaker("Cam"), &first);

  world->Destroy(second.Owner());
  // Destruction takes effect at the end of a step, so the lookup is made after one.
  Frames(1);
  // The refused shaker shares the tag, so its removal must not take the first one's entry with it.
  EXPECT_EQ(CameraShakerManager::GetCameraShaker("Cam"), &first);

  world->Destroy(first.Owner());
  Frames(1);
  // Drops the earlier duplicate error, so the single error counted below comes from the failed
  // lookup.
  log.Clear();
  EXPECT_EQ(CameraShakerManager::GetCameraShaker("Cam"), nullptr);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(log.Errors()[0], "未找到GetCameraShake tag：Cam");
}

TEST_F(ShakerTest, DeveloperKeyBumps) {
  CameraShaker& shaker = MakeShaker("Cam", {});
  Frames(1);
  // Pressed between steps, so the next frame is the first to see the key.
  engine::Input::PressKey(engine::Key::E);
  Frames(1);
  engine::Input::ReleaseKey(engine::Key::E);
  ASSERT_EQ(shaker.ShakeInstances().size(), 1u);
  // 2.5 is the magnitude of the Bump preset in the table above. Its fades of 0.1 and 0.75 s keep
  // the shake in the list after this single frame.
  EXPECT_FLOAT_EQ(shaker.ShakeInstances()[0]->Magnitude, 2.5f);
}

}  // namespace
