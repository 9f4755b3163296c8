// Weapon controls: cooldowns, where projectiles are placed, the stone shower's timing and targeting.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/events/event_keys.h"
#include "core/util/random_service.h"
#include "game/app_config_manager.h"
#include "game/projectiles.h"
#include "game/weapon_controls.h"
#include "play_fixture.h"

namespace {

using engine::Vector3;
using game::WeaponType;

// Drives weapon controls in a built play rig and judges them by the projectiles they leave in the
// scene, looked up by tag. A test either attacks through a control it made itself or goes through
// the player, whose weapon is picked by the SelectWeapon event. Time passes only when frames are
// run, so a projectile examined before any frame has run still stands where it was placed.
// BuildRig has to come first, because the camera object, planet, player and shaker are used from
// then on.
class WeaponControlTest : public testing_support::PlayFixture {
 protected:
  // Converts seconds to frames at 30 a second, adding a half before the cut so the result rounds
  // to the nearest frame: 0.3 s gives 9 frames and 1.1 s gives 33.
  int FramesOf(float seconds) const { return static_cast<int>(seconds * 30 + 0.5f); }
};

// One row fires twice, `gap` seconds apart, and `fired` is the total launched: 1 if the second
// attack was swallowed, 2 if it went through.
struct CooldownCase {
  const char* name;
  WeaponType weapon;
  const char* tag;
  float gap;  // seconds between two attacks
  int fired;
};

class Cooldown : public WeaponControlTest, public ::testing::WithParamInterface<CooldownCase> {};

TEST_P(Cooldown, SecondAttackFiresOnlyAfterTheCooldown) {
  const CooldownCase& c = GetParam();
  BuildRig();
  std::shared_ptr<game::WeaponControlBase> control;
  switch (c.weapon) {
    case WeaponType::FallingStone: control = std::make_shared<game::WeaponControlFallStone>(); break;
    case WeaponType::Missile: control = std::make_shared<game::WeaponControlMissile>(); break;
    // Any weapon without its own case gets the moon control, so a row for a new weapon needs a
    // case here as well.
    default: control = std::make_shared<game::WeaponControlMoon>(); break;
  }
  const Vector3 aim = FacingPoint();
  control->Attack(*camObject, aim, *Planet());
  Frames(FramesOf(c.gap));
  control->Attack(*camObject, aim, *Planet());
  // Counts projectiles still in the scene, so the gap must stay shorter than the first one's
  // flight.
  EXPECT_EQ(static_cast<int>(Launched(c.tag).size()), c.fired);
}

INSTANTIATE_TEST_SUITE_P(Table, Cooldown,
                         ::testing::Values(CooldownCase{"stone_early", WeaponType::FallingStone, "FallingStone", 0.3f, 1},
                                           CooldownCase{"stone_late", WeaponType::FallingStone, "FallingStone", 0.6f, 2},
                                           CooldownCase{"missile_early", WeaponType::Missile, "Missile", 0.3f, 1},
                                           CooldownCase{"missile_late", WeaponType::Missile, "Missile", 0.6f, 2},
                                           CooldownCase{"moon_early", WeaponType::Moon, "Moon", 0.6f, 1},
                                           CooldownCase{"moon_late", WeaponType::Moon, "Moon", 1.1f, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WeaponControlTest, CooldownOutlastsASwitchAway) {
  BuildRig();
  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::SelectWeapon, WeaponType::Moon);
  // Held to prove below that selecting the moon again brings back this same control, with its
  // running cooldown, and not a fresh one.
  auto moon = game::AppConfigManager::CurSelectWeaponControl();
  player->DoAttack(FacingPoint());
  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::SelectWeapon, WeaponType::Missile);
  // 15 frames, less than the moon's cooldown, so the second attack must still be refused.
  Frames(FramesOf(0.5f));
  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::SelectWeapon, WeaponType::Moon);
  EXPECT_EQ(game::AppConfigManager::CurSelectWeaponControl(), moon);
  EXPECT_TRUE(moon->IsOverLoad());
  player->DoAttack(FacingPoint());
  EXPECT_EQ(Launched("Moon").size(), 1u);
}

TEST_F(WeaponControlTest, SpawnPlacesFollowTheLineFromThePlanetThroughTheCamera) {
  BuildRig();
  const Vector3 c = camObject->GetPlacement().Position();
  // Unit vector pointing from the planet to the camera; adding a multiple of it to the camera
  // position moves away from the planet.
  const Vector3 n = (c - Planet()->GetPlacement().Position()).Normalized();
  // New controls in each round keep cooldowns out of the way, so five rounds give five moons, and
  // repeating samples the random part of the placement.
  for (int i = 0; i < 5; ++i) {
    auto moon = std::make_shared<game::WeaponControlMoon>();
    moon->Attack(*camObject, FacingPoint(), *Planet());
    auto stone = std::make_shared<game::WeaponControlFallStone>();
    stone->Attack(*camObject, FacingPoint(), *Planet());
  }
  const auto moons = Launched("Moon");
  ASSERT_EQ(moons.size(), 5u);
  for (auto* m : moons) {
    const Vector3 p = m->GetPlacement().Position();
    // Three units behind the camera as seen from the planet. A moon keeps this x and z and is only
    // lowered, by 2 to 6 units; the 1e-4 allows for float rounding.
    const Vector3 base = c + n * 3;
    EXPECT_FLOAT_EQ(p.x, base.x);
    EXPECT_FLOAT_EQ(p.z, base.z);
    EXPECT_GE(base.y - p.y, 2 - 1e-4f);
    EXPECT_LE(base.y - p.y, 6 + 1e-4f);
  }
  for (auto* s : Launched("FallingStone")) {
    // A stone scatters around the same base on all three axes, so the largest single offset is
    // checked, not the distance.
    const Vector3 d = s->GetPlacement().Position() - (c + n * 3);
    EXPECT_LE(std::max({std::abs(d.x), std::abs(d.y), std::abs(d.z)}), 2 + 1e-4f);
  }
}

// The play's numbers come from the replayable random service: a recorded list places a stone exactly, and a
// shake starts its walk where the list says.
TEST_F(WeaponControlTest, ReplayedNumbersPlaceTheStoneAndStartTheShake) {
  BuildRig();
  const Vector3 c = camObject->GetPlacement().Position();
  const Vector3 n = (c - Planet()->GetPlacement().Position()).Normalized();
  std::vector<int> drawn;
  core::RandomService::OnRandomCreat().Add([&](int r) { drawn.push_back(r); });
  auto stone = std::make_shared<game::WeaponControlFallStone>();
  stone->Attack(*camObject, FacingPoint(), *Planet());
  EXPECT_EQ(drawn.size(), 3u);  // x, y and z of the scatter, recorded as they were drawn

  // The first three numbers become the x, y and z scatter: 10000 gives +2, 0 gives -2 and 5000
  // gives 0. The fourth is left for the shake.
  core::RandomService::SetRandomList(std::make_shared<core::RandomList>(core::RandomList{10000, 0, 5000, 42}));
  auto replayed = std::make_shared<game::WeaponControlFallStone>();
  replayed->Attack(*camObject, FacingPoint(), *Planet());
  const auto stones = Launched("FallingStone");
  ASSERT_EQ(stones.size(), 2u);
  const Vector3 d = stones[1]->GetPlacement().Position() - (c + n * 3);
  EXPECT_NEAR(d.x, 2, 1e-4f);
  EXPECT_NEAR(d.y, -2, 1e-4f);
  EXPECT_NEAR(d.z, 0, 1e-4f);
  // The stone must have used exactly three numbers for 42 to be next, and the empty list
  // afterwards shows that nothing was left over.
  EXPECT_EQ(shaker->StartShake(0.4f, 2, 1)->Tick(), 42);
  EXPECT_EQ(core::RandomService::GetRandomListCount(), 0);
}

TEST_F(WeaponControlTest, AShowerThrowsSixStonesHalfASecondApartEvenAfterASwitch) {
  BuildRig();
  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::SelectWeapon, WeaponType::FallingStones);
  player->DoAttack(FacingPoint());
  // Selecting another weapon right after the attack shows that the shower carries on by itself
  // once begun.
  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::SelectWeapon, WeaponType::Missile);

  std::vector<int> launch_frames;
  std::size_t seen = 0;
  // A stone flies for seconds before it lands, so in these 100 frames every stone thrown is still out.
  const auto counted = [&](int frame) {
    // Notes the frame once for each new stone, so two stones in one frame would show up as a gap
    // of 0.
    for (const std::size_t now = Launched("FallingStone").size(); seen < now; ++seen) launch_frames.push_back(frame);
  };
  for (int frame = 1; frame <= 100; ++frame) {
    Frames(1);
    counted(frame);
  }
  ASSERT_EQ(launch_frames.size(), 6u);
  // Half a second is 15 frames, with one frame of slack. The first stone also waits that long, so
  // the six come near frames 15, 30, 45, 60, 75 and 90.
  for (std::size_t i = 1; i < launch_frames.size(); ++i) EXPECT_NEAR(launch_frames[i] - launch_frames[i - 1], 15, 1);
  EXPECT_NEAR(launch_frames.front(), 15, 1);
}

TEST_F(WeaponControlTest, ASecondShowerSteersTheFirstShowersLastStones) {
  BuildRig();
  auto shower = std::make_shared<game::WeaponControlFallStones>();
  const Vector3 first = FacingPoint({8, 0, 0});
  const Vector3 second = FacingPoint({-8, 0, 0});
  shower->Attack(*camObject, first, *Planet());
  // Long enough for part of the first shower to be out, with the rest still to come when the
  // second attack moves the target.
  Frames(FramesOf(1.05f));
  shower->Attack(*camObject, second, *Planet());
  // From now on every stone (of both showers) aims near the second point, five units beyond it.
  const auto stones_before = Launched("FallingStone").size();
  Frames(FramesOf(0.55f));
  const auto stones = Launched("FallingStone");
  ASSERT_GT(stones.size(), stones_before);
  for (std::size_t i = stones_before; i < stones.size(); ++i) {
    const Vector3 target = stones[i]->GetComponent<game::FallStone>()->TargetPos();
    // The limit is 10.4 units from the second point. The next check also requires the target to be
    // nearer to that point than to the first.
    EXPECT_LT((target - second).Magnitude(), 5 + 3 * 1.8f) << i;
    EXPECT_GT((target - first).Magnitude(), (target - second).Magnitude()) << i;
  }
}

}  // namespace
