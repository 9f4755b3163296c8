#include <gtest/gtest.h>

#include "core/events/event_keys.h"
#include "sdk_fixture.h"

namespace {

using sdk::ADManager;
using sdk::EngineToAndroidMessageCentre;

class AndroidBridgeTest : public testing_support::SdkFixture {
 protected:
  // Counts the bus events of the advert bridge.
  void Listen() {
    core::GlobalEvent::AddEvent(core::EnumADMsg::CloseSlotSpashAD, Counter(splash));
    core::GlobalEvent::AddEvent(core::EnumADMsg::CloseSlotPhsicsBackAD, Counter(back));
    core::GlobalEvent::AddEvent(core::EnumLogicMsg::StartDrawLottery, Counter(lottery));
  }
  // The handler keeps a reference to the fixture's counter, not a copy, so it must not be raised
  // after the fixture is gone. It also insists that these events carry no arguments.
  static core::EventHandle Counter(int& n) {
    core::EventHandle h;
    h.Add([&n](core::EventArgs args) {
      EXPECT_TRUE(args.empty());
      ++n;
    });
    return h;
  }
  int splash = 0, back = 0, lottery = 0;
};

// Slots 103, 3 and 9 each raise their own event, and 3 also brings the interstitial. Slots 0, 2
// and 4 to 8 bring only the interstitial. The rest, with the empty and the null slot, just clear
// the flag. Among them is 301, the interstitial itself: if its close brought another one, the
// chain would never end.
TEST_F(AndroidBridgeTest, CloseRoutesBySlot) {
  struct Case {
    std::optional<std::string> type;
    int splash, back, lottery;
    bool interstitial;  // "showInterstitialAd"("301") reached the activity
  };
  const Case cases[] = {
      {"103", 1, 0, 0, false}, {"3", 0, 1, 0, true},   {"9", 0, 0, 1, false},  {"0", 0, 0, 0, true},
      {"2", 0, 0, 0, true},    {"4", 0, 0, 0, true},   {"5", 0, 0, 0, true},   {"6", 0, 0, 0, true},
      {"7", 0, 0, 0, true},    {"8", 0, 0, 0, true},   {"1", 0, 0, 0, false},  {"104", 0, 0, 0, false},
      {"301", 0, 0, 0, false}, {"", 0, 0, 0, false},   {std::nullopt, 0, 0, 0, false},
  };
  Start(core::AppMode::Release);
  Listen();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type.value_or("null"));
    splash = back = lottery = 0;
    android->ClearCalls();
    // The flag is set first so that its clearing can be seen in the rows without an interstitial.
    ADManager::SetIsShowAd(true);
    EngineToAndroidMessageCentre::RouteClose(c.type);
    EXPECT_EQ(splash, c.splash);
    EXPECT_EQ(back, c.back);
    EXPECT_EQ(lottery, c.lottery);
    EXPECT_EQ(CallsOf("showInterstitialAd"), c.interstitial ? std::vector<std::string>{"301"} : std::vector<std::string>{});
    // Closing clears the flag; a following interstitial marks an advert as showing again at once.
    EXPECT_EQ(ADManager::IsShowAd(), c.interstitial);
  }
}

TEST_F(AndroidBridgeTest, BackAdvertShowsTheInterstitialBeforeRaising) {
  Start(core::AppMode::QA);
  bool interstitial_first = false;
  core::EventHandle h;
  // The handler looks at the list of calls at the moment the event is raised. If the event came
  // before the interstitial, the list would still be empty and the flag would stay false.
  h.Add([&](core::EventArgs) { interstitial_first = !CallsOf("showInterstitialAd").empty(); });
  core::GlobalEvent::AddEvent(core::EnumADMsg::CloseSlotPhsicsBackAD, h);
  EngineToAndroidMessageCentre::RouteClose("3");
  EXPECT_TRUE(interstitial_first);
}

TEST_F(AndroidBridgeTest, DevelopingNeverReachesTheActivity) {
  platform::AndroidScenario scenario;
  // The scenario does hold answers for both keys, so the null and the false below come from the
  // mode and not from a missing entry.
  scenario.ad_configs["contract"] = "qq 123";
  scenario.ad_switches["switch_homewindow_dial"] = true;
  Start(core::AppMode::Developing, scenario);
  log.Clear();
  EngineToAndroidMessageCentre::JumpActivity("102");
  EngineToAndroidMessageCentre::ShowSplashAD("103");
  EngineToAndroidMessageCentre::ShowVideoAD("4");
  EXPECT_EQ(ADManager::GetADConfig("contract"), std::nullopt);
  EXPECT_FALSE(ADManager::GetADSwitchKey("switch_homewindow_dial"));
  EXPECT_TRUE(android->Calls().empty());
  EXPECT_TRUE(log.Lines().empty());
  // The flag must stay down as well: with no advert sent, no close would come to clear it.
  EXPECT_FALSE(ADManager::IsShowAd());
}

// The rows pin down what the names do not tell. ShowSplashAD travels as jumpActivity,
// ShowInfoStream logs a shorter name than the method it calls, and CloseInfoStream sets the flag
// although it closes something. The two banner calls leave the flag alone.
TEST_F(AndroidBridgeTest, OutgoingCallsMarkAndLogAsTheirTableSays) {
  struct Case {
    void (*call)(const std::string&);
    const char* method;
    bool marks;
    const char* log;  // empty: no line
  };
  const Case cases[] = {
      {&EngineToAndroidMessageCentre::JumpActivity, "jumpActivity", true, "send message to android 100"},
      {&EngineToAndroidMessageCentre::ShowSplashAD, "jumpActivity", true, "send message to android : Call jumpActivity 100"},
      {&EngineToAndroidMessageCentre::ShowVideoAD, "showVideoAD", true, "send message to android : Call showVideoAD 100"},
      {&EngineToAndroidMessageCentre::ShowInsertScreenAD, "showInterstitialAd", true,
       "send message to android : Call showInterstitialAd 100"},
      {&EngineToAndroidMessageCentre::ShowInfoStream, "showAdInfoStream", true, "send message to android : Call showAdInfo 100"},
      {&EngineToAndroidMessageCentre::CloseInfoStream, "closeAdInfoStream", true, ""},
      {&EngineToAndroidMessageCentre::ShowBanner, "showBanner", false, "send message to android : Call showBanner 100"},
      {&EngineToAndroidMessageCentre::CloseBanner, "closeBanner", false, "send message to android : Call closeBanner 100"},
  };
  Start(core::AppMode::Release);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    // Written directly because SetIsShowAd would also restart the three advert clocks.
    ADManager::mIsShowAd = false;
    android->ClearCalls();
    log.Clear();
    c.call("100");
    // An assertion that ends the test, since the next lines index the first call.
    ASSERT_EQ(android->Calls().size(), 1u);
    EXPECT_EQ(android->Calls()[0].method, c.method);
    EXPECT_EQ(android->Calls()[0].args[0], "100");
    EXPECT_EQ(ADManager::IsShowAd(), c.marks);
    EXPECT_EQ(log.Contains("IsShowAD = True"), c.marks);
    if (*c.log) {
      // The line about the flag comes before the line about the send, so the send line is looked
      // for at the end.
      EXPECT_EQ(log.Infos().back(), c.log);
    }
  }
  android->ClearCalls();
  EngineToAndroidMessageCentre::ShowInfoStream("5");
  EXPECT_EQ(android->Calls()[0].args, (std::vector<std::string>{"5", "200"}));
}

TEST_F(AndroidBridgeTest, ConfigAnswersComeFromTheScenario) {
  platform::AndroidScenario scenario;
  scenario.ad_configs["contract"] = "qq 123";
  scenario.ad_switches["switch_homewindow_dial"] = true;
  Start(core::AppMode::QA, scenario);
  EXPECT_EQ(ADManager::GetADConfig("contract"), "qq 123");
  EXPECT_EQ(ADManager::GetADConfig("missing"), std::nullopt);  // the Java side answers null
  EXPECT_TRUE(ADManager::GetADSwitchKey("switch_homewindow_dial"));
  // An unknown switch reads as false, while an unknown config stays apart from an empty text as no
  // value.
  EXPECT_FALSE(ADManager::GetADSwitchKey("other"));
  EXPECT_TRUE(log.Contains("send message to android : Call getAdConfigsInfoValues contract"));
}

TEST_F(AndroidBridgeTest, AFailingActivityIsLoggedOnceAndGivesTheDefaults) {
  platform::AndroidScenario scenario;
  scenario.failing_methods = {"getAdConfigsDisplays", "getAdConfigsInfoValues", "showVideoAD"};
  scenario.ad_configs["contract"] = "x";
  Start(core::AppMode::Release, scenario);
  // The launch asks for the timings through a method that fails here, so its errors are dropped
  // before counting. From here on the count grows by one per failing call: 1, 2, 3.
  log.Clear();
  EXPECT_FALSE(ADManager::GetADSwitchKey("switch_homewindow_dial"));
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(ADManager::GetADConfig("contract"), std::nullopt);
  EXPECT_EQ(log.Errors().size(), 2u);
  // A show that failed takes its mark back: no close will come, and the scheduler must not stall.
  EngineToAndroidMessageCentre::ShowVideoAD("4");
  ASSERT_EQ(log.Errors().size(), 3u);
  EXPECT_NE(log.Errors().back().find("showVideoAD failed"), std::string::npos);
  EXPECT_FALSE(ADManager::IsShowAd());
}

// Calls without an activity must return normally. A send leaves one error in the log, and a
// question gives no value, just as when the Java method fails.
TEST_F(AndroidBridgeTest, NoActivityIsAnErrorNotACrash) {
  platform::AndroidScenario scenario;
  scenario.no_activity = true;
  Start(core::AppMode::Release, scenario);
  log.Clear();
  EngineToAndroidMessageCentre::JumpActivity("101");
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(ADManager::GetADConfig("contract"), std::nullopt);
}

TEST_F(AndroidBridgeTest, TheSplashIsClosedByTheAndroidSideSoTheGameGoesOn) {
  Start(core::AppMode::Release);
  Listen();
  ADManager::ShowSplashAD("103");
  EXPECT_TRUE(ADManager::IsShowAd());
  EXPECT_TRUE(log.Contains("send message to android : Call jumpActivity 103"));
  Frames(5);
  EXPECT_EQ(splash, 1);
  EXPECT_FALSE(ADManager::IsShowAd());
}

// The close of slot 4 brings interstitial 301, which sets the flag again until its own close. Ten
// frames cover both closes, and the single 301 shows that the chain stops there.
TEST_F(AndroidBridgeTest, AClosedVideoBringsTheInterstitialWhichClosesToo) {
  Start(core::AppMode::QA);
  ADManager::ShowFullScreenAD("4");
  Frames(10);
  EXPECT_EQ(CallsOf("showVideoAD"), std::vector<std::string>{"4"});
  EXPECT_EQ(CallsOf("showInterstitialAd"), std::vector<std::string>{"301"});
  EXPECT_FALSE(ADManager::IsShowAd());
}

TEST_F(AndroidBridgeTest, BackKeyMarksAnAdvertAsShowing) {
  Start(core::AppMode::QA);
  // The message is addressed by object and method name as text, so renaming either in the code
  // breaks the delivery without a compile error.
  platform::DeliverEngineMessage("EngineToAndroidMessageCentre", "PhysicalReturn", "x");
  EXPECT_TRUE(ADManager::IsShowAd());
}

TEST_F(AndroidBridgeTest, AWebPageTakesTheFocusAndGivesItBack) {
  Start(core::AppMode::Release);
  android->ClearCalls();
  EngineToAndroidMessageCentre::JumpActivity("101");
  EXPECT_TRUE(ADManager::IsShowAd());
  Frames(4);
  EXPECT_FALSE(ADManager::IsShowAd());  // back from the page: the flag clears and no advert follows
  // The one call is the jump itself. Since the flag was up when the focus returned, the time away
  // is not weighed for a splash or video.
  EXPECT_EQ(android->Calls().size(), 1u);
}

}  // namespace
