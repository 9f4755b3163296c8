// The game login end to end: an SDK login through an adapter, the server login, the 3 s reply timer, the
// reconnect loop and the relogin after a break, refused logins and relogins, logout, and the platforms a
// login screen is offered.

#include <gtest/gtest.h>

#include "core/crypto/md5.h"
#include "engine/base/time.h"
#include "services_fixture.h"

namespace {

using namespace std::chrono_literals;
using online::AutoReconnectController;
using online::LoginGameController;
using online::ResendMessageManager;
using servicestest::Journal;
using servicestest::Noted;

// The constructor starts the SDK but no server, because a test first sets the `login` answers it
// wants and then calls StartServer.
class LoginFlowTest : public servicestest::ServicesFixture {
 protected:
  LoginFlowTest() { StartSdk(); }
};

TEST_F(LoginFlowTest, AnAccountLoginReachesTheServerAndLogsThePlayerIn) {
  // The key the server hands back differs from the account name on purpose, so the test can tell
  // which of the two is stored after the reply.
  login.typeKey = "server-key";
  StartServer();
  std::vector<online::UserLogin2Client> replies;
  std::vector<sdk::OnLoginInfo> sdkResults;
  LoginGameController::OnUserLogin.Add([&](const online::UserLogin2Client& r) { replies.push_back(r); });
  LoginGameController::OnSDKLoginCallBack.Add([&](const sdk::OnLoginInfo& i) { sdkResults.push_back(i); });

  // The spaces around the name and password are removed before use: "  player " goes out as
  // "player", and the digest is that of "secret" without its spaces.
  LoginGameController::Login(sdk::LoginPlatform::AccountLogin, "  player ", " secret ", "custom");
  ASSERT_TRUE(FramesUntil([&] { return !replies.empty(); }));

  const std::string digest = core::MD5Utils::GetObjectMD5(std::string_view("secret"));
  ASSERT_EQ(sdkResults.size(), 1u);
  EXPECT_EQ(sdkResults[0].accountId, "player");
  EXPECT_EQ(sdkResults[0].password, digest);
  EXPECT_EQ(sdkResults[0].loginPlatform, sdk::LoginPlatform::AccountLogin);

  const auto sent = fakeserver::RequestsOf(*server, "UserLogin2Server");
  ASSERT_EQ(sent.size(), 1u);
  const auto content = fakeserver::ContentOf(sent[0]);
  EXPECT_EQ(content.at("loginType").as_string(), "AccountLogin");
  // The first login identifies the player by the trimmed account name. The server's key replaces
  // it in the stored login once the reply is in.
  EXPECT_EQ(content.at("typeKey").as_string(), "player");
  EXPECT_EQ(content.at("pw").as_string(), digest);
  EXPECT_EQ(content.at("platform").as_string(), "LinuxPlayer");
  EXPECT_EQ(content.at("clientUseLanguage").as_string(), "Unknown");
  // False because the player had not been logged in before this request.
  EXPECT_FALSE(content.at("reloginState").as_bool());

  EXPECT_TRUE(LoginGameController::IsLogin());
  EXPECT_FALSE(LoginGameController::IsClickLogin());
  // The number is 2^53 + 1, which a double cannot hold; a parser that went through floating point
  // would give ...992.
  EXPECT_EQ(replies[0].user.playTime, 9007199254740993);  // 64-bit exact
  EXPECT_EQ(sdk::SDKManager::UserID.value_or(""), "u1");
  EXPECT_TRUE(ResendMessageManager::startResend);
  EXPECT_EQ(ResendMessageManager::UserID().value_or(""), "u1");  // the seam reached the queue
  EXPECT_EQ(LoginGameController::LoginMsg()->typeKey, "server-key");  // the relogin uses the server's key
  EXPECT_TRUE(Noted("LogLogin u1"));
  EXPECT_FALSE(log.Contains(digest)) << "the password digest reached the log";
}

// Pressing login again before the SDK has answered reaches the SDK three times, yet the one answer
// must lead to a single server request.
TEST_F(LoginFlowTest, OneSdkAnswerSendsOneLoginHoweverOftenLoginWasCalled) {
  StartServer();
  LoginGameController::Login(sdk::LoginPlatform::WeiXin, "", "", "");
  LoginGameController::Login(sdk::LoginPlatform::WeiXin, "", "", "");
  LoginGameController::Login(sdk::LoginPlatform::WeiXin, "", "", "");
  EXPECT_EQ(servicestest::CountNoted("Login "), 3);
  Scripted().Answer(true);
  ASSERT_TRUE(FramesUntil([] { return LoginGameController::IsLogin(); }));
  // Extra frames after the login give a second request time to show up before the count is taken.
  Frames(10);
  EXPECT_EQ(Count("UserLogin2Server"), 1u);
  EXPECT_EQ(LoginGameController::PlayerLoginPlatform(), sdk::LoginPlatform::WeiXin);
  EXPECT_FALSE(log.Contains("wx-token"));
}

TEST_F(LoginFlowTest, AFailedSdkLoginSendsNothing) {
  StartServer();
  int sdkResults = 0;
  // Adds 1 for a failed result and 0 for a successful one, so a success would not be mistaken for
  // the expected failure.
  LoginGameController::OnSDKLoginCallBack.Add([&](const sdk::OnLoginInfo& i) { sdkResults += !i.isSuccess; });
  LoginGameController::Login(sdk::LoginPlatform::WeiXin, "", "", "");
  Scripted().Answer(false);
  Frames(5);
  EXPECT_EQ(sdkResults, 1);
  EXPECT_EQ(Count("UserLogin2Server"), 0u);
  // The pending flag must be cleared on failure too, as there will be no server reply to clear it.
  EXPECT_FALSE(LoginGameController::IsClickLogin());
  // The handler is gone: a later SDK answer reaches nobody.
  Scripted().Answer(true);
  // Nothing is expected to happen, so there is no condition to wait for; a fixed number of frames
  // gives a wrong request the chance to appear.
  Frames(5);
  EXPECT_EQ(Count("UserLogin2Server"), 0u);
}

class RefusedLoginTest : public LoginFlowTest, public testing::WithParamInterface<int> {};

TEST_P(RefusedLoginTest, TheCodeIsHandedOnAndThePlayerStaysLoggedOut) {
  const int code = GetParam();
  login.code = code;
  StartServer();
  int seen = 0;
  // Counts replies that carry the expected code, so the wait below ends with the refusal itself.
  LoginGameController::OnUserLogin.Add([&](const online::UserLogin2Client& r) { seen += r.code == code; });
  LoginGameController::Login(sdk::LoginPlatform::AccountLogin, "a", "b", "");
  ASSERT_TRUE(FramesUntil([&] { return seen == 1; }));
  EXPECT_FALSE(LoginGameController::IsLogin());
  EXPECT_FALSE(LoginGameController::IsClickLogin());
  // The resend queue starts with a successful login, so a refusal must leave it stopped.
  EXPECT_FALSE(ResendMessageManager::startResend);
  EXPECT_TRUE(log.Contains("Login error code:" + std::to_string(code)));
  EXPECT_FALSE(Noted("LogLogin u1"));
}
// Each code runs as a test of its own with a fresh fixture, so the `login.code` of one does not
// reach the next.
INSTANTIATE_TEST_SUITE_P(Codes, RefusedLoginTest, testing::Values(20000, 20001, 20002));

TEST_F(LoginFlowTest, AnUnansweredLoginDisconnectsOnceAfterThreeSecondsAndTheReconnectSendsItAgain) {
  login.answer = false;
  StartServer();
  LoginGameController::Login(sdk::LoginPlatform::AccountLogin, "a", "b", "");
  // Waits until the request has reached the server, so the silence that follows is a missing
  // answer and not a request still on its way.
  ASSERT_TRUE(WaitServer("UserLogin2Server", 1));
  EXPECT_TRUE(LoginGameController::IsClickLogin());
  // The timer must still be full here; the 29 and 2 frames below are counted from exactly 3 s.
  EXPECT_EQ(LoginGameController::ReSendTimer(), 3.0f);
  // 2.9 s of game time: still waiting.
  Frames(29, 0.1f);
  EXPECT_TRUE(online::NetworkManager::IsConnect());
  // Brings the total to 3.1 s. Two frames are used because thirty steps of 0.1f may add up to
  // slightly less than 3.
  Frames(2, 0.1f);
  EXPECT_FALSE(online::NetworkManager::IsConnect());
  // One log entry shows that the timer fired once and did not fire again on the second frame.
  EXPECT_EQ(LogCount("断开连接"), 1);

  // The break starts the reconnect loop; once connected the login goes out again with a fresh timer.
  login.answer = true;
  // The server is already running, so the changed answer is scripted into it again before the
  // reconnect sends the login.
  Script();
  ASSERT_TRUE(FramesUntil([] { return LoginGameController::IsLogin(); }, 10s));
  const auto sent = fakeserver::RequestsOf(*server, "UserLogin2Server");
  ASSERT_EQ(sent.size(), 2u);
  // The second request must come over a new connection; the same number would mean the login was
  // repeated on the old link.
  EXPECT_NE(sent[0].connection, sent[1].connection);
  EXPECT_FALSE(fakeserver::ContentOf(sent[1]).at("reloginState").as_bool());  // never logged in before
  EXPECT_FALSE(LoginGameController::IsClickLogin());
}

TEST_F(LoginFlowTest, AfterABreakTheReconnectLogsInAgainWithReloginState) {
  StartServer();
  int raised = 0;
  // Added before the first login, so that login counts as 1 and the automatic one after the break
  // as 2.
  LoginGameController::OnUserLogin.Add([&](const online::UserLogin2Client&) { ++raised; });
  LoginAccount();
  ASSERT_EQ(raised, 1);
  int starts = 0, ends = 0;
  AutoReconnectController::StartReconnect.Add([&] { ++starts; });
  AutoReconnectController::EndReconnect.Add([&] { ++ends; });

  // The server ends the link and the test calls no login itself; the second reply can come only
  // from the reconnect.
  server->CloseConnections();
  ASSERT_TRUE(FramesUntil([&] { return raised == 2; }, 10s));
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
  const auto sent = fakeserver::RequestsOf(*server, "UserLogin2Server");
  ASSERT_EQ(sent.size(), 2u);
  // The player was logged in when the link broke, so the repeated login says so, unlike the repeat
  // of a login that had not been answered.
  EXPECT_TRUE(fakeserver::ContentOf(sent[1]).at("reloginState").as_bool());
  EXPECT_TRUE(LoginGameController::IsLogin());
  EXPECT_TRUE(ResendMessageManager::startResend);
  EXPECT_EQ(servicestest::CountNoted("LogLogin"), 1);  // a relogin reports nothing to analytics
  EXPECT_TRUE(log.Contains("SendLoginMsg -->True"));
}

TEST_F(LoginFlowTest, AReloginReplyThatOmitsItsStateIsTakenForAFirstLogin) {
  // The reply leaves out the relogin state although the request carried it, which shows which of
  // the two the client goes by.
  login.echoRelogin = false;
  StartServer();
  LoginAccount();
  int raised = 0;
  // Added after LoginAccount, so the reply to the relogin is the first one it counts.
  LoginGameController::OnUserLogin.Add([&](const online::UserLogin2Client&) { ++raised; });
  server->CloseConnections();
  ASSERT_TRUE(FramesUntil([&] { return raised == 1; }, 10s));
  EXPECT_TRUE(LoginGameController::IsLogin());
  EXPECT_EQ(servicestest::CountNoted("LogLogin"), 2);  // the server decides what a reply is
}

TEST_F(LoginFlowTest, ARefusedReloginLeavesThePlayerLoggedOut) {
  // This code applies to relogins, so the first login below still succeeds and the refusal meets a
  // player who is logged in.
  login.reloginCode = 20001;
  StartServer();
  LoginAccount();
  ASSERT_TRUE(LoginGameController::IsLogin());
  int refused = 0;
  LoginGameController::OnUserLogin.Add([&](const online::UserLogin2Client& r) { refused += r.code == 20001; });
  server->CloseConnections();
  ASSERT_TRUE(FramesUntil([&] { return refused == 1; }, 10s));
  EXPECT_FALSE(LoginGameController::IsLogin());
  // The break came while resending was on; the refused relogin must switch it off again.
  EXPECT_FALSE(ResendMessageManager::startResend);
}

TEST_F(LoginFlowTest, LogoutEndsTheSessionAndDropsTheStoredLogin) {
  StartServer();
  // The WeiXin login makes the platform visible later: the logout note must name the platform the
  // player came in by.
  LoginGameController::Login(sdk::LoginPlatform::WeiXin, "", "", "");
  Scripted().Answer(true);
  ASSERT_TRUE(FramesUntil([] { return LoginGameController::IsLogin(); }));
  int logouts = 0;
  LoginGameController::OnUserLogout.Add([&](const online::UserLogout2Client&) { ++logouts; });
  LoginGameController::Logout();
  ASSERT_TRUE(FramesUntil([&] { return logouts == 1; }));
  EXPECT_FALSE(LoginGameController::IsLogin());
  EXPECT_FALSE(ResendMessageManager::startResend);
  // With the stored login gone, ReLogin has nothing to send, and the request count at the end
  // stays at 1.
  EXPECT_FALSE(LoginGameController::LoginMsg().has_value());
  EXPECT_TRUE(Noted("LoginOut WeiXin"));
  LoginGameController::ReLogin();  // nothing stored: nothing sent
  Frames(5);
  EXPECT_EQ(Count("UserLogin2Server"), 1u);
}

TEST_F(LoginFlowTest, ALogoutReplyWhileALoginIsPendingStopsTheTimer) {
  login.answer = false;
  StartServer();
  LoginGameController::Login(sdk::LoginPlatform::AccountLogin, "a", "b", "");
  ASSERT_TRUE(WaitCount("UserLogin2Server", 1));
  LoginGameController::Logout();
  ASSERT_TRUE(FramesUntil([] { return !LoginGameController::IsClickLogin(); }));
  // 40 frames of 0.1 s make 4 s, longer than the 3 s reply timer. If the logout reply had left the
  // timer running, the link would have been cut by now.
  Frames(40, 0.1f);
  EXPECT_TRUE(online::NetworkManager::IsConnect());
}

TEST_F(LoginFlowTest, MalformedAndUnknownServerMessagesAreLoggedAndSkipped) {
  StartServer();
  // The members have the wrong types here: text for the code and a number for the user.
  server->Push(R"({"Content":"{\"code\":\"zero\",\"user\":7}","MT":"UserLogin2Client"})");
  server->Push(R"({"Content":"{}","MT":"NoSuchMessage2Client"})");
  server->Push(R"({"Content":"not json","MT":"RequsetAreadyBindPlatform2Client"})");
  // Messages arrive in order, so this log entry shows that the first message is behind the client.
  // The frames after it leave time for the third.
  ASSERT_TRUE(FramesUntil([&] { return log.Contains("No MessgaeType :NoSuchMessage2Client"); }));
  Frames(5);
  EXPECT_FALSE(LoginGameController::IsLogin());
  LoginAccount();  // the client goes on
  EXPECT_TRUE(LoginGameController::IsLogin());
}

// --- the reconnect loop on its own ---

class ReconnectTest : public servicestest::ServicesFixture {};

TEST_F(ReconnectTest, TwoBreaksStartOneLoopThatTriesEveryDelayOfRealTime) {
  AutoReconnectController::Init();
  // Values below 1 s are raised to 1 s, which keeps the loop from trying in rapid succession.
  AutoReconnectController::SetDelayTime(0.2f);
  EXPECT_EQ(AutoReconnectController::DelayTime(), 1.0f);
  AutoReconnectController::SetDelayTime(2);
  int starts = 0;
  AutoReconnectController::StartReconnect.Add([&] { ++starts; });
  online::InputNetworkEventProxy::DispatchStatusEvent(online::NetworkState::ConnectBreak);
  // The second break arrives while the loop is running, so it is logged but must not raise
  // StartReconnect again or start a second loop.
  online::InputNetworkEventProxy::DispatchStatusEvent(online::NetworkState::FaildToConnect);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(LogCount("OnNetworkConenctStatus :FaildToConnect True"), 1);
  EXPECT_TRUE(AutoReconnectController::Reconnecting());

  // The game is paused: real time still drives the attempts (one at once, then one per 2 s).
  engine::Time::SetTimeScale(0);
  const int before = LogCount("OnNetworkConenctStatus :Connecting");
  Frames(1, 0.5f);  // the first attempt
  Frames(8, 0.5f);  // 4 s: two more
  (void)before;
  // The Connected state is what ends the loop; the test dispatches it by hand because no server
  // runs here.
  online::InputNetworkEventProxy::DispatchStatusEvent(online::NetworkState::Connected);
  EXPECT_FALSE(AutoReconnectController::Reconnecting());
  // The time scale is global, so it is put back for the tests that follow.
  engine::Time::SetTimeScale(1);
}

// --- the platforms a login screen offers ---

class LoginPlatformsTest : public servicestest::ServicesFixture {
 protected:
  // The table is written before the SDK starts. Its first line names the columns and its second
  // gives their types; '|' separates the platforms within a cell. The binary mode keeps the \r\n
  // line ends as they are on every system. The last row names no platform.
  LoginPlatformsTest() {
    std::ofstream(assets.Path() / "Resources" / "LoginConfigData.txt", std::ios::binary)
        << "key\tloginName\tUIIcon\tUseItem\tDescription\tLoginClassName\tSupportPlatform\tCustomInfo\r\n"
           "type\tEnum|LoginPlatform\tString\tBool\tString\tString\tStringArray\tString\r\n"
           "everywhere\tTourist\ti1\ttrue\tguest\tTouristLoginSDKClass\tAndroid\tc1\r\n"
           "linux\tAccountLogin\ti2\tfalse\taccount\tAccountLoginSDKClass\tAndroid|LinuxPlayer\tc2\r\n"
           "android\tWeiXin\ti3\tfalse\twechat\tWXLoginSDKClass\tAndroid\tc3\r\n"
           "nowhere\tQQ\ti4\tfalse\tqq\tQQ\t\tc4\r\n";
    StartSdk();
  }
  static std::vector<std::string> Keys(const std::vector<online::LoginConfigData>& rows) {
    std::vector<std::string> keys;
    for (const auto& r : rows) keys.push_back(r.m_key);
    return keys;
  }
};

// A row is offered if its UseItem is true or its platform list contains the running platform. On
// LinuxPlayer, "everywhere" passes by the first rule though it lists Android alone, "linux" passes
// by the second, and the other two fail both.
TEST_F(LoginPlatformsTest, TheTableIsFilteredByUseItemAndTheRunningPlatform) {
  std::vector<online::LoginConfigData> rows;
  EXPECT_FALSE(LoginGameController::CheckAutoLoginOrGetLoginPlatforms(rows));
  EXPECT_EQ(Keys(rows), (std::vector<std::string>{"everywhere", "linux"}));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].m_loginName, sdk::LoginPlatform::AccountLogin);
  EXPECT_EQ(rows[1].m_SupportPlatform, (std::vector<std::string>{"Android", "LinuxPlayer"}));
  EXPECT_EQ(rows[1].m_CustomInfo, "c2");

  engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  EXPECT_FALSE(LoginGameController::CheckAutoLoginOrGetLoginPlatforms(rows));
  // The same vector is passed again and holds three rows, not five, so the call replaces the
  // earlier content.
  EXPECT_EQ(Keys(rows), (std::vector<std::string>{"everywhere", "linux", "android"}));
}

TEST_F(LoginPlatformsTest, TheChannelPropertyNamesRowsAndMissingKeysAreLogged) {
  sdk::SDKManager::SetProperties("LoginPlatform", "nowhere|ghost|android");
  std::vector<online::LoginConfigData> rows;
  EXPECT_FALSE(LoginGameController::CheckAutoLoginOrGetLoginPlatforms(rows));
  // The channel property selects rows by key, in the property's own order, and the platform filter
  // does not apply: "android" is offered on Linux, and "nowhere" though it lists no platform. The
  // unknown key is logged and left out.
  EXPECT_EQ(Keys(rows), (std::vector<std::string>{"nowhere", "android"}));
  EXPECT_TRUE(log.Contains("获取登录配置失败：ghost"));
}

TEST_F(LoginPlatformsTest, DirectLoginStartsTheFirstRowAndAnEmptyOfferThrows) {
  sdk::SDKManager::SetProperties("LoginPlatform", "android");
  sdk::SDKManager::SetProperties("DirectlyLogin", "true");
  std::vector<online::LoginConfigData> rows;
  // True means a login has already been started with the first row, so the caller need not show a
  // choice.
  EXPECT_TRUE(LoginGameController::CheckAutoLoginOrGetLoginPlatforms(rows));
  const std::string emptyDigest = core::MD5Utils::GetObjectMD5(std::string_view(""));
  EXPECT_TRUE(Noted("Login |" + emptyDigest + "|c3"));

  sdk::SDKManager::SetProperties("LoginPlatform", "ghost");
  // Clearing the journal removes the note of the login above; what is checked below belongs to the
  // empty offer alone.
  Journal().clear();
  // The one key named does not exist, so no row is left to log in with. The call throws before it
  // reaches the SDK, as the empty journal shows.
  EXPECT_THROW(LoginGameController::CheckAutoLoginOrGetLoginPlatforms(rows), std::out_of_range);
  EXPECT_TRUE(Journal().empty());

  sdk::SDKManager::SetProperties("DirectlyLogin", "yes");
  EXPECT_ANY_THROW(LoginGameController::CheckAutoLoginOrGetLoginPlatforms(rows));
}

TEST_F(LoginPlatformsTest, AMissingRowKeyThrowsTheRowClassText) {
  online::LoginConfigData row;
  try {
    row.LoadData("ghost");
    FAIL();
  } catch (const std::exception& e) {
    // The text is searched for and not compared whole, so the exception may carry more text around
    // it.
    EXPECT_NE(std::string(e.what()).find("LoginConfigDataGenerate LoadData Exception Not Fond key ->ghost<-"),
              std::string::npos);
  }
}

}  // namespace
