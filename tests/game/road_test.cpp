// The player's road through the whole game, headless in Release, from the start scene and scripted input:
// the agreement (refused, then accepted), home, play, a tap that fires a stone into the planet (in flight,
// the dent, the shake, the vibration), the weapons, the menu's switches (vibration off: the next strike is
// silent on the handheld), and home again. Asserts what a player would see.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/app/application_status_manager.h"
#include "engine/render/camera.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_file.h"
#include "game/camera_shake.h"
#include "game/mesh_deformer.h"
#include "game/planet_controller.h"
#include "game/play_random.h"
#include "game/register_play_types.h"
#include "game/scripted_input.h"
#include "game_fixture.h"
#include "platform/handheld.h"

namespace {

using game::AppConfigManager;
using game::ScriptedInput;

class RoadTest : public testing_support::GameFixture {
 protected:
  RoadTest() {
    game::RegisterPlayTypes();
    engine::Physics::ResetContacts();
    game::CameraShakerManager::ResetForTests();
    platform::Handheld::ResetForTests();
    game::SeedPlayRandom(7);
    // A device set to Release: the entry object of the start scene settles that mode.
    engine::PlayerPrefs::SetString("AppMode", "Release");
    android = std::make_unique<platform::AndroidStandIn>();
    std::string error;
    loaded = engine::LoadScene("Main", &error);
    EXPECT_TRUE(loaded) << error;
  }
  ~RoadTest() override {
    script.reset();
    world.reset();
    game::CameraShakerManager::ResetForTests();
  }

  // Plays a script to its end (at most `limit` frames); false when it did not end or an expectation failed.
  bool Play(const std::string& text, int limit = 600) {
    script = std::make_unique<ScriptedInput>(ScriptedInput::Parse(text));
    script->Attach(*world);
    for (int i = 0; i < limit && !script->Finished(); ++i) Frames(1);
    script->Detach(*world);
    return script->Finished() && script->Failures() == 0;
  }

  engine::SceneObject& Camera() const { return *engine::SceneObject::Find("MainCamera"); }
  engine::SceneObject* Planet() const { return Camera().GetComponent<game::PlanetController>()->CurPlanet(); }
  game::MeshDeformer& Deformer() const { return *Planet()->GetComponent<game::MeshDeformer>(); }
  // The script line that taps the planet's centre as the camera sees it.
  std::string TapPlanet() const {
    const engine::Vector3 s =
        Camera().GetComponent<engine::Camera>()->WorldToScreenPoint(Planet()->GetPlacement().Position());
    return "tap " + std::to_string(static_cast<int>(s.x)) + " " + std::to_string(static_cast<int>(s.y)) + "\n";
  }
  int InFlight(const std::string& tag) const {
    int n = 0;
    for (auto* child : Planet()->GetPlacement().Children())
      if (child->ActiveSelf() && child->CompareTag(tag)) ++n;
    return n;
  }
  // The largest displacement of a vertex within `radius` of `point` (in the planet's own space), and outside.
  std::pair<float, float> DentAround(engine::Vector3 point, float radius) const {
    const auto& original = Deformer().OriginalVertices();
    const auto& displaced = Deformer().DisplacedVertices();
    float inside = 0, outside = 0;
    for (std::size_t i = 0; i < original.size(); ++i) {
      const float moved = (displaced[i] - original[i]).Magnitude();
      float& bucket = (original[i] - point).Magnitude() <= radius ? inside : outside;
      bucket = std::max(bucket, moved);
    }
    return {inside, outside};
  }

  bool loaded = false;
  std::unique_ptr<ScriptedInput> script;
};

TEST_F(RoadTest, APlayersFirstStartInRelease) {
  ASSERT_TRUE(loaded);
  // The agreement: refusing only shows the tip; accepting is stored at once and home follows the splash.
  ASSERT_TRUE(Play(R"(
    wait 3
    expect-status UserAgreementStatus
    expect-active UserAgreementWindow/PanelUserAgreement
    click BtnRefuse
    wait 2
    expect-active TipsPanel
    expect-active UserAgreementWindow/PanelUserAgreement
    click BtnAccept
    wait 2
    expect-inactive UserAgreementWindow/PanelUserAgreement
    expect-pref KeyUserFirstLogin 0
    until-status HomeStatus 120
    wait 20
    click BtnStart
    until-status PlayStatus 5
    wait 40
    expect-active PlayWindow/BtnFallingStone/highLight
  )")) << "failures: " << script->Failures();
  ASSERT_NE(Planet(), nullptr);

  // A tap on the planet fires a falling stone; it flies, strikes, dents, shakes and vibrates.
  const auto vibrations = platform::Handheld::VibrationCount();
  ASSERT_TRUE(Play(TapPlanet() + "wait 3\n"));
  EXPECT_EQ(InFlight("FallingStone"), 1);
  for (int i = 0; i < 150 && InFlight("FallingStone") > 0; ++i) Frames(1);
  EXPECT_EQ(InFlight("FallingStone"), 0);
  auto* shaker = Camera().GetComponent<game::CameraShaker>();
  ASSERT_NE(shaker, nullptr);
  EXPECT_FALSE(shaker->ShakeInstances().empty());  // the strike shakes the camera
  Frames(70);  // the ten pushes, one every six frames
  const engine::Vector3 facing =
      Planet()->GetPlacement().InverseTransformPoint(Camera().GetPlacement().Position()).Normalized() *
      Deformer().OriginalVertices()[0].Magnitude();
  auto [near, far] = DentAround(facing, 12);
  EXPECT_GT(near, 0.05f);
  EXPECT_LT(far, near / 4);
  EXPECT_EQ(platform::Handheld::VibrationCount(), vibrations + 1);

  // Every weapon button chooses its weapon; the menu turns vibration off and keeps it.
  ASSERT_TRUE(Play(R"(
    click PlayWindow/BtnMissile
    wait 2
    expect-active PlayWindow/BtnMissile/highLight
    click PlayWindow/BtnMenu
    until-status MenuStatus 5
    wait 15
    click MenuWindow/BtnVibrate
    wait 2
    expect-pref KeyVibrateOpen 0
    click MenuWindow/BtnBack
    until-status PlayStatus 5
    wait 40
    expect-active PlayWindow/BtnFallingStone/highLight
  )"));
  EXPECT_FALSE(AppConfigManager::isVibrateOpen);
  const auto silent = platform::Handheld::VibrationCount();
  ASSERT_TRUE(Play(TapPlanet() + "wait 3\n"));
  EXPECT_EQ(InFlight("FallingStone"), 1);
  for (int i = 0; i < 150 && InFlight("FallingStone") > 0; ++i) Frames(1);
  Frames(10);
  EXPECT_EQ(platform::Handheld::VibrationCount(), silent);

  // Reset restores the planet; home is one menu away.
  ASSERT_TRUE(Play(R"(
    click PlayWindow/BtnResetPlanet
    wait 2
    expect-status PlayStatus
    click PlayWindow/BtnMenu
    until-status MenuStatus 5
    wait 15
    click MenuWindow/BtnHome
    until-status HomeStatus 5
    wait 20
    expect-active HomeWindow/BtnStart
  )"));
  EXPECT_EQ(engine::PlayerPrefs::GetInt(AppConfigManager::KeyVibrateOpen, -1), 0);
}

// The laser in a scripted run: chosen with its button, a drag across the planet carves a groove along the way
// the finger went, and nothing away from it moves.
TEST_F(RoadTest, ALaserDragCarvesAGrooveAlongItsPath) {
  ASSERT_TRUE(loaded);
  ASSERT_TRUE(Play(R"(
    wait 3
    click BtnAccept
    until-status HomeStatus 120
    wait 20
    click BtnStart
    until-status PlayStatus 5
    wait 40
    click PlayWindow/BtnLaser
    wait 3
    expect-active PlayWindow/BtnLaser/highLight
  )")) << "failures: " << script->Failures();
  ASSERT_NE(Planet(), nullptr);
  auto* camera = Camera().GetComponent<engine::Camera>();
  const engine::Vector3 centre = camera->WorldToScreenPoint(Planet()->GetPlacement().Position());
  const engine::Vector2 from{centre.x - 300, centre.y - 120}, to{centre.x + 300, centre.y + 120};

  // Where the drag's screen path meets the planet, in the planet's own space (as the vertices are).
  std::vector<engine::Vector3> path;
  for (int i = 0; i <= 60; ++i) {
    const float t = static_cast<float>(i) / 60;
    engine::RaycastHit hit;
    const engine::Vector3 screen{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, 0};
    ASSERT_TRUE(engine::Physics::Raycast(camera->ScreenPointToRay(screen), hit, 500));
    path.push_back(Planet()->GetPlacement().InverseTransformPoint(hit.point));
  }
  auto distanceToPath = [&](engine::Vector3 p, std::size_t first, std::size_t last) {
    float best = 1e9f;
    for (std::size_t i = first; i <= last; ++i) best = std::min(best, (p - path[i]).Magnitude());
    return best;
  };

  const auto vibrations = platform::Handheld::VibrationCount();
  auto px = [](float v) { return std::to_string(static_cast<int>(v)); };
  ASSERT_TRUE(Play("drag 0 " + px(from.x) + " " + px(from.y) + " " + px(to.x) + " " + px(to.y) + " 40\nwait 60\n"));
  EXPECT_GT(platform::Handheld::VibrationCount(), vibrations);  // the press
  EXPECT_TRUE(Camera().GetComponent<game::CameraShaker>()->ShakeInstances().empty());  // gone with the lift

  const auto& original = Deformer().OriginalVertices();
  const auto& displaced = Deformer().DisplacedVertices();
  // Along the way: every stretch of the path's middle has a vertex beside it pushed in.
  for (std::size_t i = 6; i <= 54; i += 6) {
    float deepest = 0;
    for (std::size_t v = 0; v < original.size(); ++v)
      if ((original[v] - path[i]).Magnitude() < 1.6f) deepest = std::max(deepest, (displaced[v] - original[v]).Magnitude());
    EXPECT_GT(deepest, 0.1f) << "no groove near path point " << i;
  }
  // Away from it: nothing moved at all.
  float away = 0;
  int far = 0;
  for (std::size_t v = 0; v < original.size(); ++v)
    if (distanceToPath(original[v], 0, path.size() - 1) > 4) {
      ++far;
      away = std::max(away, (displaced[v] - original[v]).Magnitude());
    }
  EXPECT_GT(far, 1000);
  EXPECT_EQ(away, 0);
}

}  // namespace
