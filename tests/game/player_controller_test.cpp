// The player controller: which finger fires and which turns the view, the statuses in which touches count,
// weapon selection, and the rig's moves between home, play and a jump.

#include <gtest/gtest.h>

#include "core/events/event_keys.h"
#include "game/app_config_manager.h"
#include "game/weapon_controls.h"
#include "play_fixture.h"

namespace {

using engine::Quaternion;
using engine::Touch;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

// Each test builds the rig, feeds it touches or bus events frame by frame, then reads the result
// from the pivot's rotation, the claimed finger, the stones in flight or the camera's local
// position.
class PlayerControllerTest : public testing_support::PlayFixture {
 protected:
  // The list stands for one whole frame of input, since exactly one frame runs after it. Every
  // finger that should still be down has to be listed again in the next call.
  void Touches(std::vector<Touch> touches) {
    engine::Input::InjectTouches(std::move(touches));
    Frames(1);
  }
  // The delta is given by hand and not worked out from positions, so a finger can stay on one
  // pixel and still report a drag of 10.
  static Touch At(int finger, Vector2 p, TouchPhase phase, Vector2 delta = {}) {
    return Touch{finger, p, delta, 0, phase, 1};
  }
  // The camera hangs below the pivot, so turning the view shows up here and not in the camera's
  // local placement.
  Quaternion PivotRotation() const { return pivot->GetPlacement().Rotation(); }
  int Stones() const { return InFlight("FallingStone"); }
  const Vector2 kEmpty{2, 2};  // a screen corner: the ray passes the planet by
};

TEST_F(PlayerControllerTest, AFingerThatHitNothingOrbitsTheView) {
  BuildRig();
  Touches({At(0, kEmpty, TouchPhase::Began)});
  // -1 means no finger holds the firing claim.
  EXPECT_EQ(player->FingerIndex(), -1);
  Touches({At(0, kEmpty, TouchPhase::Moved, {10, 0})});
  const Quaternion expected = Quaternion::AngleAxis(10 * player->xRotSpd, Vector3::Up());
  EXPECT_NEAR(engine::Angle(PivotRotation(), expected), 0, 1e-3f);
  Touches({At(0, kEmpty, TouchPhase::Moved, {0, 5})});
  // Multiplying on the right applies the pitch about the axis already turned by the first drag.
  // Its sign is reversed: a drag of +5 turns by -5 * yRotSpd.
  const Quaternion then = expected * Quaternion::AngleAxis(-5 * player->yRotSpd, Vector3::Right());
  EXPECT_NEAR(engine::Angle(PivotRotation(), then), 0, 1e-3f);
  EXPECT_EQ(Stones(), 0);
}

TEST_F(PlayerControllerTest, WithTwoFingersThePlanetFingerFiresAndTheOtherTurns) {
  BuildRig();
  const Vector2 on_planet = ScreenOf(FacingPoint());
  Touches({At(0, on_planet, TouchPhase::Began)});
  EXPECT_EQ(player->FingerIndex(), 0);
  EXPECT_EQ(Stones(), 1);
  Touches({At(0, on_planet, TouchPhase::Moved, {30, 0}), At(1, kEmpty, TouchPhase::Began)});
  EXPECT_EQ(PivotRotation(), Quaternion::Identity());  // the firing finger does not turn the view
  Touches({At(0, on_planet, TouchPhase::Stationary), At(1, kEmpty, TouchPhase::Moved, {10, 0})});
  EXPECT_NE(PivotRotation(), Quaternion::Identity());

  // Once the planet finger is up, a new finger on empty space turns the view again.
  Touches({At(0, on_planet, TouchPhase::Ended)});
  // Finger 1 simply drops out of this list; the end of finger 0 alone gives the claim back.
  EXPECT_EQ(player->FingerIndex(), -1);
  const Quaternion before = PivotRotation();
  Touches({At(0, kEmpty, TouchPhase::Began)});
  Touches({At(0, kEmpty, TouchPhase::Moved, {10, 0})});
  EXPECT_NE(PivotRotation(), before);
}

TEST_F(PlayerControllerTest, ACancelledTouchKeepsItsClaim) {
  BuildRig();
  Touches({At(3, ScreenOf(FacingPoint()), TouchPhase::Began)});
  Touches({At(3, kEmpty, TouchPhase::Canceled)});
  // Unlike Ended in the test above, Canceled leaves the index at 3.
  EXPECT_EQ(player->FingerIndex(), 3);
}

TEST_F(PlayerControllerTest, TouchesCountOnlyAtHomeAndInPlay) {
  for (const char* status : {"MenuStatus", "SelectPlanetStatus", "JumpStatus", "HomeStatus"}) {
    SCOPED_TRACE(status);
    // A fresh world for each status, or a stone, a claim or a turned pivot from one pass would
    // count in the next.
    RestartPlay();
    BuildRig(status);
    Touches({At(0, ScreenOf(FacingPoint()), TouchPhase::Began)});
    Touches({At(1, kEmpty, TouchPhase::Began)});
    Touches({At(1, kEmpty, TouchPhase::Moved, {10, 0})});
    const bool live = std::string(status) == "HomeStatus";
    EXPECT_EQ(Stones(), live ? 1 : 0);
    EXPECT_EQ(PivotRotation() != Quaternion::Identity(), live);
  }
}

TEST_F(PlayerControllerTest, SelectingWeapons) {
  BuildRig();
  auto stone = game::AppConfigManager::CurSelectWeaponControl();
  ASSERT_TRUE(stone);
  EXPECT_EQ(stone->Type(), game::WeaponType::FallingStone);
  // The round ends on FallingStone, so the current control can then be compared with the one held
  // from the start.
  for (auto type : {game::WeaponType::Missile, game::WeaponType::Moon, game::WeaponType::Laser,
                    game::WeaponType::FallingStones, game::WeaponType::FallingStone}) {
    core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::SelectWeapon, type);
    EXPECT_EQ(game::AppConfigManager::CurSelectWeaponControl()->Type(), type);
  }
  EXPECT_EQ(game::AppConfigManager::CurSelectWeaponControl(), stone);  // the controls are made once

  log.Clear();
  // A plain int goes out here in place of a WeaponType. The selection must stay as it was, and an
  // exception or an error must be logged.
  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::SelectWeapon, 9);
  EXPECT_EQ(game::AppConfigManager::CurSelectWeaponControl(), stone);
  EXPECT_FALSE(log.Of(engine::LogType::Exception).empty() && log.Errors().empty());
}

TEST_F(PlayerControllerTest, RigMovesBetweenHomePlayAndAJump) {
  BuildRig();
  auto& cam = camObject->GetPlacement();
  EXPECT_FALSE(shaker->IsEnabled());  // off from the start

  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::GoHomeStatus);
  Frames(31);
  EXPECT_EQ(cam.LocalPosition(), game::PlayerController::kHomePosition);
  EXPECT_FALSE(shaker->IsEnabled());

  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::GoPlayStatus);
  // Fifteen frames are half the move and the shaker is still off; it comes on only by the end,
  // sixteen frames later.
  Frames(15);
  EXPECT_FALSE(shaker->IsEnabled());
  Frames(16);
  EXPECT_TRUE(shaker->IsEnabled());
  EXPECT_EQ(cam.LocalPosition(), game::PlayerController::kPlayPosition);

  // Entering play again does not switch the shaker off first.
  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::GoPlayStatus);
  EXPECT_TRUE(shaker->IsEnabled());
  Frames(31);

  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::StartJump);
  EXPECT_FALSE(shaker->IsEnabled());
  Frames(15);
  // The expected z is -70 - 430 * 0.5 = -285. One frame covers about 14.3 units, so the tolerance
  // of 10 does not let the move be a whole frame early or late.
  EXPECT_NEAR(cam.LocalPosition().z, -70 + (-500 + 70) * 0.5f, 10);  // linear: half way after half a second
}

TEST_F(PlayerControllerTest, HandlersOfAGoneRigAreNeverCalled) {
  BuildRig();
  world->Destroy(*camObject);
  // The frame lets the destruction take effect before the events go out. From here on the
  // fixture's camera and component pointers must not be used.
  Frames(1);
  for (auto key : {core::EnumLogicMsg::GoHomeStatus, core::EnumLogicMsg::GoPlayStatus, core::EnumLogicMsg::StartJump,
                   core::EnumLogicMsg::ArriveTargetPlanet})
    core::GlobalEvent::DispatchEvent(key);
  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::SelectWeapon, game::WeaponType::Moon);
  // Long enough for a one-second move to have run, so a timer left behind by a handler would show
  // up in the log.
  Frames(40);
  EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
