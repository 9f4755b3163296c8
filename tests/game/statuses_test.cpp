// The game's statuses: where the start leads in each mode, and the events each status raises on entry.

#include <gtest/gtest.h>

#include <vector>

#include "core/app/application_status_manager.h"
#include "core/events/event_keys.h"
#include "core/events/global_event.h"
#include "engine/base/player_prefs.h"
#include "game/app_config_manager.h"
#include "game/game_statuses.h"
#include "game_fixture.h"

namespace {

using core::ApplicationStatusManager;
using core::EnumLogicMsg;
using game::AppConfigManager;

class StatusesTest : public testing_support::GameFixture {
 protected:
  // A later start: the agreement was answered at an earlier launch.
  static void Answered() { engine::PlayerPrefs::SetInt(AppConfigManager::KeyUserFirstLogin, 0); }
  std::vector<EnumLogicMsg> raised;
  void Record(EnumLogicMsg key) {
    core::GlobalEvent::AddEvent(key, core::EventHandle([this, key](core::EventArgs) { raised.push_back(key); }));
  }
};

TEST_F(StatusesTest, FirstStartAsksTheAgreementAndRequestsNoSplash) {
  StartGame(core::AppMode::Release);
  Frames(30);
  EXPECT_EQ(Status(), "UserAgreementStatus");
  EXPECT_TRUE(AppConfigManager::isUserFirstLogin);
  EXPECT_TRUE(CallsOf("jumpActivity").empty());
}

TEST_F(StatusesTest, LaterStartGoesHomeThroughTheSplashOutsideDeveloping) {
  for (core::AppMode mode : {core::AppMode::QA, core::AppMode::Release}) {
    SCOPED_TRACE(core::AppModeName(mode));
    Restart();
    Answered();
    StartGame(mode);
    EXPECT_EQ(Status(), "UserAgreementStatus");
    EXPECT_EQ(CallsOf("jumpActivity"), std::vector<std::string>{"103"});
    // The stand-in reports the splash closed a few frames later; the switch then fades.
    EXPECT_TRUE(FramesUntilStatus("HomeStatus"));
    EXPECT_EQ(ApplicationStatusManager::s_lastAppStatusName, "UserAgreementStatus");
  }
}

TEST_F(StatusesTest, LaterStartWhileDevelopingGoesHomeAtOnceWithAFade) {
  Answered();
  StartGame(core::AppMode::Developing);
  EXPECT_TRUE(ApplicationStatusManager::IsFading());
  EXPECT_EQ(Status(), "UserAgreementStatus");
  EXPECT_TRUE(FramesUntilStatus("HomeStatus", 10));  // at full dark, 0.2 s in
}

TEST_F(StatusesTest, EachEntryAnnouncesItselfAfterItsWindowOpens) {
  Record(EnumLogicMsg::GoHomeStatus);
  Record(EnumLogicMsg::GoPlayStatus);
  StartGame(core::AppMode::Release, "HomeStatus");
  const char* road[] = {"PlayStatus", "MenuStatus", "HomeStatus", "PlayStatus", "MenuStatus", "PlayStatus"};
  for (const char* next : road) {
    ApplicationStatusManager::EnterStatus(next, false);
    EXPECT_EQ(Status(), next);
  }
  EXPECT_EQ(raised, (std::vector<EnumLogicMsg>{EnumLogicMsg::GoHomeStatus, EnumLogicMsg::GoPlayStatus,
                                               EnumLogicMsg::GoHomeStatus, EnumLogicMsg::GoPlayStatus,
                                               EnumLogicMsg::GoPlayStatus}));
}

TEST_F(StatusesTest, ALateSplashCloseStillLeadsHome) {
  Answered();
  StartGame(core::AppMode::Release);
  ASSERT_TRUE(FramesUntilStatus("HomeStatus"));
  Frames(30);  // the screen has cleared
  ApplicationStatusManager::EnterStatus("PlayStatus", false);
  ASSERT_EQ(Status(), "PlayStatus");
  // Repeated while at home it changes nothing; from play it fades home again.
  core::GlobalEvent::DispatchEvent(core::EnumADMsg::CloseSlotSpashAD);
  EXPECT_TRUE(ApplicationStatusManager::IsFading());
  EXPECT_TRUE(FramesUntilStatus("HomeStatus", 10));
}

}  // namespace
