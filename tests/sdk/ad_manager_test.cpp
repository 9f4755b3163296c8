#include <gtest/gtest.h>

#include "engine/base/time.h"
#include "sdk_fixture.h"

namespace {

using sdk::ADManager;

class ADManagerTest : public testing_support::SdkFixture {
 protected:
  // Runs whole seconds of frames at 10 frames a second.
  void Seconds(float s) { Frames(static_cast<int>(s * 10 + 0.5f), 0.1f); }
};

// An answer counts only if the whole text is a finite number, with blanks around it allowed. So "
// 20 " gives 20, while "45s", "inf" and the empty text leave the default of 30.
TEST_F(ADManagerTest, TimingsAreKeptOnlyWhenNumeric) {
  struct Case {
    std::optional<std::string> answer;  // empty: the key is absent
    float expected;
    bool logged;
  };
  const Case cases[] = {
      {"45", 45, true},       {"12.5", 12.5f, true}, {" 20 ", 20, true},      {"", 30, false},
      {"abc", 30, false},     {"45s", 30, false},    {"inf", 30, false},      {"nan", 30, false},
      {std::nullopt, 30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.value_or("<absent>"));
    platform::AndroidScenario scenario;
    if (c.answer) scenario.ad_configs["standby_time"] = *c.answer;
    // The timings are static, so each case needs a full new launch. Otherwise the 20 of one row
    // would still stand when the next row expects 30.
    Restart();
    ResetSdk();
    android.reset();
    log.Clear();
    Start(core::AppMode::Release, scenario);  // the launch calls ADManager::Init through its slot
    EXPECT_FLOAT_EQ(ADManager::mStandbyTimeToShowAD, c.expected);
    EXPECT_EQ(log.Contains("mStandbyTimeToShowAD:"), c.logged);
    EXPECT_FLOAT_EQ(ADManager::mBackStageTimeToShowAD, 30);
    EXPECT_FLOAT_EQ(ADManager::mCountTimeToShowAD, 60);
  }
}

TEST_F(ADManagerTest, AllThreeTimingsAreAskedForInOrder) {
  platform::AndroidScenario scenario;
  scenario.ad_configs = {{"standby_time", "45"}, {"offline_time", "12"}, {"count_play_time", "90"}};
  Start(core::AppMode::QA, scenario);
  EXPECT_EQ(CallsOf("getAdConfigsInfoValues"), (std::vector<std::string>{"standby_time", "offline_time", "count_play_time"}));
  EXPECT_TRUE(log.Contains("mStandbyTimeToShowAD:45"));
  EXPECT_TRUE(log.Contains("mBackStageTimeToShowAD:12"));
  EXPECT_TRUE(log.Contains("CountTimeToShowAD:90"));
}

TEST_F(ADManagerTest, IdleVideoAfterTheStandbyTimeWithoutTouches) {
  Start(core::AppMode::Developing);  // nothing reaches the activity: the clocks run as they are
  log.Clear();
  Seconds(29.5f);
  EXPECT_EQ(ADManager::mUserLastTouchTimestamp, 0);
  Seconds(1.5f);
  EXPECT_GT(ADManager::mUserLastTouchTimestamp, 29.5);  // fired once and restarted its clock
}

// Thirteen rounds of 5.1 seconds make 66.3 seconds, yet no gap between touches comes near 30. The
// periodic video falls due once, at 60.
TEST_F(ADManagerTest, TouchesKeepTheIdleVideoAway) {
  Start(core::AppMode::Release);
  int touches = 0;
  ADManager::TouchCountSource() = [&] { return touches; };
  for (int i = 0; i < 13; ++i) {
    Seconds(5);
    touches = 1;
    Frames(1, 0.1f);
    touches = 0;
  }
  EXPECT_TRUE(CallsOf("showVideoAD") == std::vector<std::string>{"7"});  // only the periodic one at 60 s
}

TEST_F(ADManagerTest, PeriodicVideoComesRegardlessOfTouches) {
  Start(core::AppMode::Release);
  ADManager::TouchCountSource() = [] { return 1; };
  Seconds(60.5f);
  EXPECT_EQ(CallsOf("showVideoAD"), std::vector<std::string>{"7"});
}

TEST_F(ADManagerTest, AnIdleVideoHoldsBackThePeriodicOneInTheSameFrame) {
  // Both clocks run out at 10 seconds. Slot 4 wins, and as its close lies far beyond the 110
  // frames run here, slot 7 stays held back.
  platform::AndroidScenario scenario;
  scenario.ad_configs = {{"standby_time", "10"}, {"count_play_time", "10"}};
  scenario.close_delay_frames = 100000;  // the video stays on screen
  Start(core::AppMode::Release, scenario);
  Seconds(11);
  EXPECT_EQ(CallsOf("showVideoAD"), std::vector<std::string>{"4"});
}

// A short absence brings nothing, a middle one the splash 104, and one beyond the background time
// of 30 seconds the video 2.
TEST_F(ADManagerTest, ComingBackFromTheBackground) {
  struct Case {
    float away;
    std::vector<std::string> splash;  // jumpActivity slots
    std::vector<std::string> video;
    bool logged;
  };
  const Case cases[] = {
      {0.5f, {}, {}, false},
      {10, {"104"}, {}, true},
      {40, {}, {"2"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.away);
    Restart();
    ResetSdk();
    android.reset();
    Start(core::AppMode::Release);
    Seconds(1);
    // The launch has already asked the activity for its timings, so the calls are cleared before
    // the absence is judged.
    android->ClearCalls();
    log.Clear();
    world->SetFocus(false);
    // Away: the real-time clock runs on. A touch in that one frame keeps the idle video out of the case.
    ADManager::TouchCountSource() = [] { return 1; };
    Frames(1, c.away);
    ADManager::TouchCountSource() = nullptr;
    world->SetFocus(true);
    EXPECT_EQ(CallsOf("jumpActivity"), c.splash);
    EXPECT_EQ(CallsOf("showVideoAD"), c.video);
    EXPECT_EQ(log.Contains("失去焦点播放开屏广告"), c.logged);
  }
}

// Forty seconds away would otherwise bring video 2. With the flag set, the return counts as the
// end of the advert itself.
TEST_F(ADManagerTest, RegainingFocusDuringAnAdvertOnlyClearsTheFlag) {
  Start(core::AppMode::Release);
  ADManager::SetIsShowAd(true);
  world->SetFocus(false);
  Frames(1, 40);
  android->ClearCalls();
  world->SetFocus(true);
  EXPECT_FALSE(ADManager::IsShowAd());
  EXPECT_TRUE(android->Calls().empty());
}

TEST_F(ADManagerTest, TheMaskOnlyLogs) {
  Start(core::AppMode::Release);
  ADManager::ADMask = true;
  android->ClearCalls();
  log.Clear();
  ADManager::ShowSplashAD("104");
  ADManager::ShowFullScreenAD("2");
  ADManager::ShowIncentiveVideo("7");
  ADManager::ShowInsertScreen("301");
  EXPECT_TRUE(android->Calls().empty());
  // The whole list is compared, so a blocked advert must not log a flag change or a send either.
  EXPECT_EQ(log.Infos(), (std::vector<std::string>{"ADMask打开，阻止开屏广告 104", "ADMask打开，阻止全屏视频广告 2",
                                                   "ADMask打开，阻止激励视频广告 7", "ADMask打开，阻止插屏广告 301"}));
}

TEST_F(ADManagerTest, SettingTheFlagRestartsAllThreeClocks) {
  Start(core::AppMode::Developing);
  Seconds(3);
  log.Clear();
  ADManager::SetIsShowAd(false);
  // No frame runs between the call and this reading, so the three stamps can be compared for exact
  // equality.
  const double now = engine::Time::RealtimeSinceStartup();
  EXPECT_EQ(ADManager::mUserLastTouchTimestamp, now);
  EXPECT_EQ(ADManager::mUserLastLoseFocusTimestamp, now);
  EXPECT_EQ(ADManager::mLastPlayVideoTimestamp, now);
  EXPECT_EQ(log.Infos(), std::vector<std::string>{"IsShowAD = False"});
}

}  // namespace
