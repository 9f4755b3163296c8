// Real-name registration and the limits of minors: the feature switch, the play-time request at login
// and its 60 s poll on game time, the server's verdict turned into a limit event, and the spending checks.

#include <gtest/gtest.h>

#include "engine/base/time.h"
#include "services_fixture.h"

namespace {

using namespace std::chrono_literals;
using online::PayLimitType;
using online::RealNameLimitType;
using online::RealNameManager;
using sdk::RealNameStatus;
using servicestest::Noted;
using servicestest::ScriptedRealName;

// Records pay results and limit events in the order they are raised. What the SDK says is set
// through ScriptedRealName and what the server answers through realName. Tests set both before
// Open and LoginAccount, because the login is what triggers the first question and the first
// verdict.
class RealNameTest : public servicestest::ServicesFixture {
 protected:
  // The property has to be in place before StartSdk, since the manager starts inside it. The
  // listeners are added afterwards, so anything raised during the start is not recorded.
  void Open(const std::string& value = "true") {
    sdk::SDKManager::SetProperties("OpenRealName", value);
    StartSdk();  // the facade's Init starts the manager
    core::GlobalEvent::AddTypeEvent<online::CheckPayLimitResultEvent>(
        [this](const online::CheckPayLimitResultEvent& e, core::EventArgs) { payResults.push_back(e); });
    core::GlobalEvent::AddTypeEvent<online::RealNameLimitEvent>(
        [this](const online::RealNameLimitEvent& e, core::EventArgs) { limits.push_back(e); });
  }
  RealNameManager& M() { return RealNameManager::GetInstance(); }
  // Counts log entries, not requests, and the login may already have left some. The tests
  // therefore compare with a count taken earlier instead of with a fixed number.
  int Asked() const { return LogCount("AskServerOnlineTime"); }

  std::vector<online::CheckPayLimitResultEvent> payResults;
  std::vector<online::RealNameLimitEvent> limits;
};

TEST_F(RealNameTest, OnlyTheExactTextTrueOpensTheFeatureAndAClosedOneAnswersEveryPurchase) {
  // "True" differs from the accepted text by one capital letter, so the comparison is
  // case-sensitive.
  for (const std::string value : {"True", "false", "", "yes"}) {
    SCOPED_TRACE(value);
    // Every round needs a clean start. Open subscribes again each time, so without the event reset
    // the listeners of the round before would record the same purchase twice and the size check of
    // 1 would fail. The services are registered anew once the resets are done.
    RealNameManager::ResetForTests();
    payResults.clear();
    core::GlobalEvent::ResetForTests();
    sdk::SDKManager::ResetForTests();
    online::RegisterOnlineServices();
    Open(value);
    EXPECT_FALSE(M().IsOpenRealName());
    EXPECT_EQ(M().GetRealNameStatus(), RealNameStatus::NotNeed);
    // The answer is raised inside the call: no frame runs before the result is checked, and the
    // SDK is not asked.
    M().CheckPayLimit(600);
    ASSERT_EQ(payResults.size(), 1u);
    EXPECT_EQ(payResults[0].payAmount, 600);
    EXPECT_EQ(payResults[0].payLimitType, PayLimitType::None);
    EXPECT_FALSE(Noted("CheckPayLimit 600"));
  }
}

TEST_F(RealNameTest, AnUnregisteredPlayerIsAskedAboutAtLoginAndRefusedPurchasesWithTheRegistrationOpened) {
  ScriptedRealName::status = RealNameStatus::NotRealName;
  // With canPlay false the server's answer becomes a limit; with true it would give NoLimit,
  // whatever the other values.
  realName.canPlay = false;
  realName.status = "NotRealName";
  realName.adult = false;
  Open();
  EXPECT_TRUE(M().IsOpenRealName());
  EXPECT_EQ(M().OnlineTimer(), 60.0f);
  StartServer();
  LoginAccount();
  EXPECT_TRUE(Noted("RealNameLogin u1"));
  // The verdict comes back over the connection, so frames must run before the event can appear.
  ASSERT_TRUE(FramesUntil([&] { return !limits.empty(); }));
  const auto asked = fakeserver::RequestsOf(*server, "RequestRealNameState2Server");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(fakeserver::ContentOf(asked[0]).at("realNameStatus").as_string(), "NotRealName");
  EXPECT_FALSE(fakeserver::ContentOf(asked[0]).at("isAdult").as_bool());
  EXPECT_EQ(limits[0].realNameLimitType, RealNameLimitType::NoRealNameMaxTimeLimit);
  EXPECT_EQ(limits[0].describ, "根据相关法律法规，未实名的玩家每天只能体验1个小时哦，请前往实名认证吧");
  EXPECT_EQ(limits[0].realNameData.onlineTime, 30);

  // An unregistered player is refused at once, and the same call also opens the SDK's
  // registration.
  M().CheckPayLimit(1200);
  ASSERT_EQ(payResults.size(), 1u);
  EXPECT_EQ(payResults[0].payLimitType, PayLimitType::NoRealName);
  EXPECT_TRUE(Noted("StartRealNameAttestation"));
}

TEST_F(RealNameTest, AMinorIsPolledEverySixtySecondsOfGameTimeAndTheSdkDecidesSpending) {
  ScriptedRealName::status = RealNameStatus::IsRealName;
  ScriptedRealName::adult = false;
  realName.canPlay = false;
  realName.adult = false;
  // For a registered minor this flag chooses between the two child limits: true gives the night
  // text, false the daily time text.
  realName.night = true;
  Open();
  StartServer();
  LoginAccount();
  ASSERT_TRUE(FramesUntil([&] { return !limits.empty(); }));
  EXPECT_EQ(limits[0].realNameLimitType, RealNameLimitType::ChildNightLimit);
  EXPECT_EQ(limits[0].describ, "晚上10点过了就要休息咯，请明天早上8点之后再来吧");

  // From a full timer, 59 frames of 1 s stay short of the 60 s, and the next two pass it. Exactly
  // one question is added and the timer is full again.
  const int before = Asked();
  M().ResetOnlineTimer();
  Frames(59, 1.0f);
  EXPECT_EQ(Asked(), before);
  Frames(2, 1.0f);
  EXPECT_EQ(Asked(), before + 1);
  EXPECT_EQ(M().OnlineTimer(), 60.0f);
  // The game's time stands still: so does the poll.
  engine::Time::SetTimeScale(0);
  // On unscaled time, 200 s would have brought three more polls.
  Frames(200, 1.0f);
  EXPECT_EQ(Asked(), before + 1);
  engine::Time::SetTimeScale(1);
  // The first request is the one sent at login, the second the one from the poll.
  ASSERT_TRUE(WaitCount("RequestRealNameState2Server", 2));

  M().CheckPayLimit(600);
  EXPECT_TRUE(Noted("CheckPayLimit 600"));
  EXPECT_TRUE(payResults.empty());  // the SDK answers later
  // The first argument tells whether the purchase is limited: true becomes ChildLimit, false
  // becomes None.
  sdk::SDKManager::s_payLimitCallBack.Raise(true, 600);
  ASSERT_EQ(payResults.size(), 1u);
  EXPECT_EQ(payResults[0].payLimitType, PayLimitType::ChildLimit);
  sdk::SDKManager::s_payLimitCallBack.Raise(false, 300);
  EXPECT_EQ(payResults.back().payLimitType, PayLimitType::None);
}

TEST_F(RealNameTest, ARegisteredAdultIsNeitherPolledNorLimited) {
  ScriptedRealName::status = RealNameStatus::IsRealName;
  ScriptedRealName::adult = true;
  Open();
  StartServer();
  LoginAccount();
  // An adult is still reported once at login; what is left out is the repeated question.
  ASSERT_TRUE(WaitCount("RequestRealNameState2Server", 1));
  const int before = Asked();
  // 130 s covers two full poll periods, so a running timer would have shown up.
  Frames(130, 1.0f);
  EXPECT_EQ(Asked(), before);
  M().CheckPayLimit(600);
  ASSERT_EQ(payResults.size(), 1u);
  EXPECT_EQ(payResults[0].payLimitType, PayLimitType::None);
  EXPECT_FALSE(Noted("CheckPayLimit 600"));
}

TEST_F(RealNameTest, ARelogginDoesNotRefreshAndLogoutStopsThePoll) {
  ScriptedRealName::status = RealNameStatus::NotRealName;
  Open();
  StartServer();
  LoginAccount();
  ASSERT_TRUE(WaitCount("RequestRealNameState2Server", 1));
  int logins = 0;
  // Added after the first login, so the counter sees just the login that follows the dropped
  // connection.
  online::LoginGameController::OnUserLogin.Add([&](const online::UserLogin2Client&) { ++logins; });
  server->CloseConnections();
  ASSERT_TRUE(FramesUntil([&] { return logins == 1; }, 10s));
  // Still the one call from the first login: the SDK is not asked again after a reconnect.
  EXPECT_EQ(servicestest::CountNoted("RealNameLogin"), 1);

  int logouts = 0;
  online::LoginGameController::OnUserLogout.Add([&](const online::UserLogout2Client&) { ++logouts; });
  online::LoginGameController::Logout();
  ASSERT_TRUE(FramesUntil([&] { return logouts == 1; }));
  EXPECT_TRUE(Noted("RealNameLogout"));
  // Logging out drops the status to NotNeed, and the 130 s below show that the poll has ended with
  // it.
  EXPECT_EQ(M().RealNameStatus(), RealNameStatus::NotNeed);
  const int before = Asked();
  Frames(130, 1.0f);
  EXPECT_EQ(Asked(), before);
}

TEST_F(RealNameTest, TheSdkAsksForALogoutAndReportsStatusChanges) {
  ScriptedRealName::status = RealNameStatus::NotRealName;
  Open();
  StartServer();
  LoginAccount();
  // The arguments are canPlay, status, adult, online time and night. The manager takes the new
  // status and adult flag over at once, without a frame.
  sdk::SDKManager::s_realNameCallBack.Raise(sdk::RealNameData(true, RealNameStatus::IsRealName, true, 0, false));
  EXPECT_EQ(M().RealNameStatus(), RealNameStatus::IsRealName);
  EXPECT_TRUE(M().IsAdult());
  M().StartRealNameAttestation();  // registered: nothing to open
  EXPECT_TRUE(log.Contains("StartRealNameVerify useless: openRealName isTrue realNameStatus is IsRealName"));
  // The SDK's wish to log out has to reach the server as an ordinary logout request.
  sdk::SDKManager::s_RealNameLogoutCallBack.Raise();
  ASSERT_TRUE(WaitCount("UserLogout2Server", 1));
}

TEST(RealNameLimitEventTest, TheServerVerdictPicksTheLimitAndItsText) {
  struct Case {
    bool canPlay;
    RealNameStatus status;
    bool adult;
    bool night;
    RealNameLimitType type;
    std::string text;
  };
  // The rows fix the order of the decisions. canPlay true ends it with no limit, even at night.
  // Next comes a missing registration, which wins over adult being true. A registered adult is not
  // limited even when canPlay is false. Only for a registered minor does the night flag count.
  const std::vector<Case> cases = {
      {true, RealNameStatus::NotRealName, false, true, RealNameLimitType::NoLimit, ""},
      {false, RealNameStatus::NotRealName, true, true, RealNameLimitType::NoRealNameMaxTimeLimit,
       "根据相关法律法规，未实名的玩家每天只能体验1个小时哦，请前往实名认证吧"},
      {false, RealNameStatus::IsRealName, true, true, RealNameLimitType::NoLimit, ""},
      {false, RealNameStatus::IsRealName, false, true, RealNameLimitType::ChildNightLimit,
       "晚上10点过了就要休息咯，请明天早上8点之后再来吧"},
      {false, RealNameStatus::IsRealName, false, false, RealNameLimitType::ChildTimeLimit,
       "您今天的游玩时间已经超过了1.5小时哦（节假日3小时），请明天再来吧"},
  };
  for (const Case& c : cases) {
    const online::RealNameLimitEvent e(sdk::RealNameData(c.canPlay, c.status, c.adult, 10, c.night));
    EXPECT_EQ(e.realNameLimitType, c.type) << c.canPlay << sdk::EnumName(c.status) << c.adult << c.night;
    EXPECT_EQ(e.describ, c.text);
  }
  // A text passed in replaces the derived one, while the type still follows from the data.
  const online::RealNameLimitEvent preset(sdk::RealNameData(false, RealNameStatus::IsRealName, false, 10, true),
                                          "own text");
  EXPECT_EQ(preset.realNameLimitType, RealNameLimitType::ChildNightLimit);
  EXPECT_EQ(preset.describ, "own text");
}

}  // namespace
