// A tap on the planet, end to end on the rig: the stone is launched, waits, flies, strikes, plays its impact
// and dents the planet where it struck (and nowhere else); misses go back to the pool; the missile steers.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/app/audio_slots.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh.h"
#include "game/app_config_manager.h"
#include "game/mesh_deformer.h"
#include "game/projectiles.h"
#include "game/weapon_controls.h"
#include "play_fixture.h"

namespace {

using engine::Vector3;

class ProjectileTest : public testing_support::PlayFixture {
 protected:
  // Steps until nothing of `tag` flies any more; the frames it took, or -1.
  int FramesUntilLanded(const std::string& tag, int limit = 200) {
    for (int i = 1; i <= limit; ++i) {
      Frames(1);
      if (InFlight(tag) == 0) return i;
    }
    return -1;
  }
  static float OffsetNear(const game::MeshDeformer& d, Vector3 point, float within, bool inside) {
    float m = 0;
    for (std::size_t i = 0; i < d.OriginalVertices().size(); ++i) {
      const bool near = (d.OriginalVertices()[i] - point).Magnitude() <= within;
      if (near == inside) m = std::max(m, (d.DisplacedVertices()[i] - d.OriginalVertices()[i]).Magnitude());
    }
    return m;
  }
};

TEST_F(ProjectileTest, AStoneFliesStrikesAndDentsWhereItStruck) {
  BuildRig();
  auto& deformer = *Planet()->GetComponent<game::MeshDeformer>();
  const Vector3 aim = FacingPoint({3, 4, 0});
  const auto vibrations = platform::Handheld::VibrationCount();

  Tap(0, ScreenOf(aim));
  engine::SceneObject* stone = FirstInFlight("FallingStone");
  ASSERT_NE(stone, nullptr);
  EXPECT_EQ(InFlight("FallingStone"), 1);
  const Vector3 start = stone->GetPlacement().Position();
  EXPECT_GT((start - aim).Magnitude(), 40);  // launched near the camera
  Frames(12);
  EXPECT_EQ(stone->GetPlacement().Position(), start);  // still for half a second
  Frames(5);
  const Vector3 moved = stone->GetPlacement().Position();
  EXPECT_NE(moved, start);  // then on its way, at constant speed
  Frames(3);
  const Vector3 step3 = stone->GetPlacement().Position() - moved;
  Frames(3);
  EXPECT_NEAR((stone->GetPlacement().Position() - moved - step3).Magnitude(), step3.Magnitude(), 1e-3f);

  ASSERT_GT(FramesUntilLanded("FallingStone"), 0);
  EXPECT_FALSE(stone->ActiveSelf());  // back in the pool
  EXPECT_EQ(platform::Handheld::VibrationCount(), vibrations + 1);
  ASSERT_EQ(shaker->ShakeInstances().size(), 1u);
  EXPECT_FLOAT_EQ(shaker->ShakeInstances()[0]->Magnitude, game::kStoneShake);

  // The effect stands two units outside the contact, upright along the outward normal, under the planet.
  engine::SceneObject* boom = nullptr;
  for (auto* child : Planet()->GetPlacement().Children())
    if (child->Name().starts_with("BoomStone") && child->ActiveSelf()) boom = child;
  ASSERT_NE(boom, nullptr);
  const Vector3 out = boom->GetPlacement().Position().Normalized();
  EXPECT_NEAR(boom->GetPlacement().Position().Magnitude(), 22, 0.2f);
  EXPECT_NEAR(engine::Dot(boom->GetPlacement().Up(), out), 1, 1e-3f);

  Frames(70);  // all ten pushes
  EXPECT_GT(OffsetNear(deformer, aim, 3, true), 0.5f);   // a dent at the hit point
  EXPECT_EQ(OffsetNear(deformer, aim, 6, false), 0);  // and none beyond the reach of the pushes
}

TEST_F(ProjectileTest, OneImpactGivesTenPushesSixFramesApart) {
  BuildRig();
  auto& deformer = *Planet()->GetComponent<game::MeshDeformer>();
  const Vector3 aim = FacingPoint();
  Tap(0, ScreenOf(aim));
  ASSERT_GT(FramesUntilLanded("FallingStone"), 0);

  // The vertex nearest the hit point gains speed only in the frames of a push.
  std::size_t nearest = 0;
  for (std::size_t i = 0; i < deformer.OriginalVertices().size(); ++i)
    if ((deformer.OriginalVertices()[i] - aim).SqrMagnitude() <
        (deformer.OriginalVertices()[nearest] - aim).SqrMagnitude())
      nearest = i;
  std::vector<int> push_frames;
  float speed = deformer.VertexVelocities()[nearest].Magnitude();
  for (int frame = 1; frame <= 80; ++frame) {
    Frames(1);
    const float now = deformer.VertexVelocities()[nearest].Magnitude();
    if (now > speed) push_frames.push_back(frame);
    speed = now;
  }
  ASSERT_EQ(push_frames.size(), 10u);
  for (std::size_t i = 1; i < push_frames.size(); ++i) EXPECT_EQ(push_frames[i] - push_frames[i - 1], 6);
}

TEST_F(ProjectileTest, ImpactObeysTheSwitches) {
  BuildRig();
  int sounds = 0;
  core::AudioSlots::Slots().play_sfx = [&](std::string_view name) {
    if (name == "boom_stone") ++sounds;
  };
  game::AppConfigManager::isVibrateOpen = false;
  const auto vibrations = platform::Handheld::VibrationCount();
  Tap(0, ScreenOf(FacingPoint()));
  ASSERT_GT(FramesUntilLanded("FallingStone"), 0);
  EXPECT_EQ(platform::Handheld::VibrationCount(), vibrations);
  EXPECT_EQ(sounds, 1);
  EXPECT_EQ(shaker->ShakeInstances().size(), 1u);
  core::AudioSlots::Slots().play_sfx = nullptr;
}

TEST_F(ProjectileTest, AMissIsRecycledWhenItsFlightEnds) {
  BuildRig();
  auto control = std::make_shared<game::WeaponControlFallStone>();
  control->Attack(*camObject, {0, 200, 0}, *Planet());  // far above the planet: it touches nothing
  engine::SceneObject* stone = FirstInFlight("FallingStone");
  ASSERT_NE(stone, nullptr);
  Frames(30 * 4);
  EXPECT_TRUE(stone->ActiveSelf());  // still flying at 4 s (0.5 s delay, 4 s flight)
  Frames(20);
  EXPECT_FALSE(stone->ActiveSelf());
  EXPECT_EQ(shaker->ShakeInstances().size(), 0u);  // no impact was played
  EXPECT_TRUE(res::SceneObjectManager::IsExist(stone));

  // Fetched again for a new launch, the same object flies anew.
  control = std::make_shared<game::WeaponControlFallStone>();
  control->Attack(*camObject, FacingPoint(), *Planet());
  EXPECT_EQ(FirstInFlight("FallingStone"), stone);
}

TEST_F(ProjectileTest, TheMissileStartsNoseUpAndTurnsToItsTarget) {
  BuildRig();
  auto control = std::make_shared<game::WeaponControlMissile>();
  const Vector3 aim = FacingPoint();
  control->Attack(*camObject, aim, *Planet());
  engine::SceneObject* missile = FirstInFlight("Missile");
  ASSERT_NE(missile, nullptr);
  EXPECT_NEAR(engine::Dot(missile->GetPlacement().Forward(), Vector3::Up()), 1, 1e-4f);
  Frames(45);
  if (missile->ActiveSelf()) {
    const Vector3 to_target = (aim - missile->GetPlacement().Position()).Normalized();
    EXPECT_GT(engine::Dot(missile->GetPlacement().Forward(), to_target), 0.9f);
  }
  auto* trail = missile->GetComponent<game::Missile>()->Trail();
  ASSERT_NE(trail, nullptr);
  EXPECT_TRUE(trail->IsEnabled());
  EXPECT_GT(trail->PositionCount(), 0);
  ASSERT_GT(FramesUntilLanded("Missile"), 0);
  ASSERT_FALSE(shaker->ShakeInstances().empty());
  EXPECT_FLOAT_EQ(shaker->ShakeInstances().back()->Magnitude, game::kMissileShake);

  // Parked, the trail is cleared; taken again, the missile shows nothing of its previous flight.
  EXPECT_EQ(trail->PositionCount(), 0);
  EXPECT_FALSE(trail->IsEnabled());
  control = std::make_shared<game::WeaponControlMissile>();
  control->Attack(*camObject, aim, *Planet());
  ASSERT_EQ(FirstInFlight("Missile"), missile);
  EXPECT_TRUE(trail->IsEnabled());
  EXPECT_EQ(trail->PositionCount(), 0);
}

}  // namespace
