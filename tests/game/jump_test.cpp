// Planet selection and the jump: paging through the planets, and the swirl that carries the game from one
// planet to the next, frame by frame.

#include <gtest/gtest.h>

#include <vector>

#include "core/events/event_keys.h"
#include "engine/render/material.h"
#include "engine/base/time.h"
#include "game/app_config_manager.h"
#include "game/planet_paging.h"
#include "play_fixture.h"

namespace {

using game::PlanetType;

TEST(PlanetPaging, WrapsAtBothEnds) {
  EXPECT_EQ(game::StepPlanet(PlanetType::Earth, -1), PlanetType::HaiWangXing);
  EXPECT_EQ(game::StepPlanet(PlanetType::HaiWangXing, 1), PlanetType::Earth);
  EXPECT_EQ(game::StepPlanet(PlanetType::MuXing, 1), PlanetType::ShuiXing);
  PlanetType left = PlanetType::TuXing, right = PlanetType::TuXing;
  std::vector<PlanetType> seen;
  for (int i = 0; i < 8; ++i) {
    left = game::StepPlanet(left, -1);
    right = game::StepPlanet(right, 1);
    seen.push_back(right);
  }
  EXPECT_EQ(left, PlanetType::TuXing);
  EXPECT_EQ(right, PlanetType::TuXing);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());  // every planet once
}

class JumpTest : public testing_support::PlayFixture {
 protected:
  float RotScale() const { return swirl->Material()->GetFloat(game::CameraPostProcess::RotScale()); }
  // Whether the swirl has asked for play: the status is entered when it exists, else its absence is logged.
  bool AskedForPlay() const {
    if (core::ApplicationStatusManager::s_currentAppStatusName == "PlayStatus") return true;
    for (const auto& e : log.Errors())
      if (e.find("PlayStatus") != std::string::npos) return true;
    return false;
  }
};

TEST_F(JumpTest, SwirlRisesArrivesFallsAndReturnsToPlay) {
  BuildRig("JumpStatus");
  std::vector<std::int64_t> arrivals;
  core::GlobalEvent::AddEvent(core::EnumLogicMsg::ArriveTargetPlanet,
                              core::EventHandle([&](core::EventArgs) { arrivals.push_back(engine::Time::FrameCount()); }));
  engine::SceneObject* earth = Planet();
  game::AppConfigManager::CurSelectPlanetType = PlanetType::HuoXing;
  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::StartJump);
  EXPECT_FALSE(earth->ActiveSelf());  // parked at once

  std::vector<float> values;
  std::vector<std::int64_t> frames;
  bool asked_early = false;
  for (int i = 0; i < 200; ++i) {
    Frames(1);
    values.push_back(RotScale());
    frames.push_back(engine::Time::FrameCount());
    asked_early = asked_early || AskedForPlay();
  }
  EXPECT_FALSE(asked_early);
  for (const auto& e : log.Errors()) ADD_FAILURE() << e;
  // Raised between frames, the swirl waits into the next one: 1 .. 100 on 100 consecutive frames, then 99 .. 0.
  ASSERT_EQ(values.size(), 200u);
  for (int k = 1; k <= 100; ++k) ASSERT_EQ(values[k - 1], static_cast<float>(k)) << k;
  for (int k = 1; k <= 100; ++k) ASSERT_EQ(values[99 + k], static_cast<float>(100 - k)) << k;
  // 100 in exactly one frame, the one that raised the arrival.
  EXPECT_EQ(std::count(values.begin(), values.end(), 100.0f), 1);
  ASSERT_EQ(arrivals.size(), 1u);
  EXPECT_EQ(arrivals[0], frames[99]);

  // The new planet stands at the origin; the camera flies back in.
  ASSERT_NE(Planet(), nullptr);
  EXPECT_NE(Planet(), earth);
  EXPECT_TRUE(Planet()->ActiveSelf());
  EXPECT_EQ(Planet()->Name().rfind("PlanetHuoXing", 0), 0u);

  for (const auto& e : log.Errors()) ADD_FAILURE() << e;
  Frames(1);  // one more frame after 0, then play
  EXPECT_TRUE(AskedForPlay());
}

TEST_F(JumpTest, EveryFrameIsCopiedThroughTheSwirl) {
  BuildRig();
  const std::size_t before = engine::Graphics::ScreenBlits().size();
  Frames(3);
  ASSERT_GE(engine::Graphics::ScreenBlits().size(), before + 3);
  EXPECT_EQ(engine::Graphics::ScreenBlits().back().material, swirl->Material()->Name());
}

TEST_F(JumpTest, DeveloperKeyRunsASwirlWithoutAJump) {
  BuildRig();
  engine::SceneObject* first = Planet();
  engine::Input::PressKey(engine::Key::A);
  engine::Input::ReleaseKey(engine::Key::A);
  Frames(102);
  // The planet in play was not parked, so the arrival makes a second one of the same kind beside it.
  EXPECT_TRUE(first->ActiveSelf());
  EXPECT_NE(Planet(), first);
  EXPECT_TRUE(Planet()->ActiveSelf());
}

}  // namespace
