// The login adapters: what each answers, on which platforms it logs in, one answer per login (the Game
// Center sign-in included) and the WeChat login handed to the Android SDK layer.

#include <gtest/gtest.h>

#include "platform/local_player.h"
#include "sdk/device_services.h"
#include "sdk/login_adapters.h"
#include "sdk_bridge_fixture.h"

namespace {

using sdk::LoginPlatform;

// Login returns nothing. Every result arrives through the shared callback of SDKManager, so the
// fixture collects the answers in order and the tests count them.
class LoginAdaptersTest : public sdktest::SdkBridgeFixture {
 protected:
  LoginAdaptersTest() {
    sdk::GameCenterLoginSDKClass::isAuthenticated = false;
    sdk::SDKManager::s_loginCallBack.Add([this](const sdk::OnLoginInfo& i) { answers.push_back(i); });
  }
  ~LoginAdaptersTest() override {
    // The signed-in mark and the local player are static, and a sign-in left behind would make the
    // next first login answer at once.
    sdk::GameCenterLoginSDKClass::isAuthenticated = false;
    platform::LocalPlayer::Reset();
  }
  std::vector<sdk::OnLoginInfo> answers;
};

// The parts before and after the first bar become account and password, and a third part is
// ignored. A lone bar is a success with both empty, while a tag without a bar, or no tag, is a
// failure.
TEST_F(LoginAdaptersTest, TheAccountTagIsSplitAtItsBarsAndATagWithoutOneAnswersAFailure) {
  struct Case {
    sdk::NullableText tag;
    bool success;
    std::string account, password;
  };
  const std::vector<Case> cases = {{"ann|digest", true, "ann", "digest"},
                                   {"ann|digest|custom", true, "ann", "digest"},
                                   {"|", true, "", ""},
                                   {"ann", false, "", ""},
                                   {std::nullopt, false, "", ""}};
  sdk::AccountLoginSDKClass adapter;
  for (const Case& c : cases) {
    answers.clear();
    adapter.Login(c.tag);
    ASSERT_EQ(answers.size(), 1u) << c.tag.value_or("null");
    EXPECT_EQ(answers[0].isSuccess, c.success);
    EXPECT_EQ(answers[0].accountId, c.account);
    EXPECT_EQ(answers[0].password, c.password);
    EXPECT_EQ(answers[0].loginPlatform, LoginPlatform::AccountLogin);
    if (!c.success) {
      EXPECT_EQ(answers[0].error, sdk::LoginErrorEnum::SDKError);
    }
  }
}

// The tag given to the guest login is ignored, and the account is the device identifier. Google's
// failure also carries Tourist as its platform, so the platform alone does not tell the two
// answers apart.
TEST_F(LoginAdaptersTest, TheGuestIsTheDeviceAndGoogleAnswersAFailure) {
  sdk::TouristLoginSDKClass tourist;
  tourist.Login(std::string("ignored"));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].isSuccess);
  EXPECT_EQ(answers[0].accountId, sdk::DeviceUniqueIdentifierHandle::GetUniqueIdentifier());
  EXPECT_EQ(answers[0].loginPlatform, LoginPlatform::Tourist);

  sdk::GoogleLogin google;
  google.Login(std::nullopt);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_FALSE(answers[1].isSuccess);
  EXPECT_EQ(answers[1].loginPlatform, LoginPlatform::Tourist);
}

// This login has no answer of its own yet: it only sends a request naming WeiXin. The tag must not
// appear in the log.
TEST_F(LoginAdaptersTest, TheWeChatLoginGoesToTheAndroidLayerWithoutLoggingItsTag) {
  StartAndroid();
  sdk::WXLoginSDKClass wx;
  wx.Login(std::string("secret-tag"));
  EXPECT_FALSE(log.Contains("secret-tag"));
  bool sent = false;
  for (const auto& r : Java().Requests()) sent = sent || (r.find("WeiXin") != std::string::npos);
  EXPECT_TRUE(sent);
  EXPECT_TRUE(answers.empty());  // the native layer answers later
}

TEST_F(LoginAdaptersTest, EachAdapterLogsInOnlyOnItsPlatforms) {
  struct Case {
    engine::RuntimePlatform running;
    LoginPlatform platform;
    bool routed;
  };
  // The scheme must be written before Init, which builds the services from it in the order of its
  // entries. That is why GoogleLogin is found at index 4 with its own parameters.
  WriteScheme(R"({"SchemeName":"t","UseNewSDKManager":false,"LoginScheme":[)" +
              sdktest::Entry("AccountLoginSDKClass") + "," + sdktest::Entry("TouristLoginSDKClass") + "," +
              sdktest::Entry("WXLoginSDKClass") + "," + sdktest::Entry("GameCenterLoginSDKClass") + "," +
              sdktest::Entry("GoogleLogin", R"({"appid":"a1"})") + R"(]})");
  sdk::SDKManager::Init();
  ASSERT_EQ(sdk::SDKManager::s_loginServiceList->size(), 5u);
  EXPECT_EQ(dynamic_cast<sdk::GoogleLogin&>(sdk::SDKManager::GetLoginService(4)).appid, "a1");
  const std::vector<Case> cases = {
      {engine::RuntimePlatform::LinuxPlayer, LoginPlatform::AccountLogin, true},
      {engine::RuntimePlatform::LinuxPlayer, LoginPlatform::Tourist, true},
      {engine::RuntimePlatform::LinuxPlayer, LoginPlatform::WeiXin, false},
      {engine::RuntimePlatform::LinuxPlayer, LoginPlatform::Apple, false},
      {engine::RuntimePlatform::IPhonePlayer, LoginPlatform::Apple, true},
      {engine::RuntimePlatform::OSXEditor, LoginPlatform::Apple, true},
      {engine::RuntimePlatform::WindowsEditor, LoginPlatform::WeiXin, true},
  };
  for (const Case& c : cases) {
    // The platform changes after Init, so the services are built once and their fitness for the
    // platform is judged at each login.
    engine::Application::SetPlatform(c.running);
    log.Clear();
    sdk::SDKManager::LoginByPlatform(c.platform, std::string("a|b"));
    // A login nobody takes leaves this message in the log, so its absence counts as routed. The
    // answer itself is not looked at here.
    EXPECT_EQ(!log.Contains("dont find class by platform"), c.routed)
        << sdk::RuntimePlatformName(c.running) << " " << sdk::EnumName(c.platform);
  }
  // The platform is global to the process, so it is put back for the tests that follow.
  engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
}

TEST_F(LoginAdaptersTest, GameCenterAnswersOncePerLoginFromTheScenario) {
  platform::AndroidScenario scenario = platform::AndroidScenario::FromJson(
      R"({"game_center":{"player_id":"G:1","player_name":"Ann","authenticates":false,"delay_frames":2}})");
  Start(core::AppMode::Release, scenario);
  sdk::GameCenterLoginSDKClass gc;

  gc.Login(std::nullopt);  // first: the completion answers
  EXPECT_TRUE(answers.empty());
  // The scenario delays the completion by two frames, so three are enough for it to arrive.
  Frames(3);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].isSuccess);
  EXPECT_EQ(answers[0].error, sdk::LoginErrorEnum::GameCenterNotOpen);
  EXPECT_EQ(answers[0].loginPlatform, LoginPlatform::Apple);

  gc.Login(std::nullopt);  // not signed in: still one answer, from the completion
  Frames(3);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1].error, sdk::LoginErrorEnum::GameCenterNotOpen);

  android->Scenario().game_center.authenticates = true;
  // The changed scenario is handed to the local player so that the next login sees the sign-in
  // succeed.
  platform::LocalPlayer::SetScenario(android->Scenario().game_center);
  gc.Login(std::nullopt);
  Frames(3);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_TRUE(answers[2].isSuccess);
  EXPECT_EQ(answers[2].accountId, "G:1");
  EXPECT_EQ(answers[2].nickName, "Ann");

  // The answer must be there before any frame runs. The sign-in still refreshes in the background,
  // and its completion must not add a fifth answer.
  gc.Login(std::nullopt);  // signed in: answered at once, the refresh stays silent
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_TRUE(answers[3].isSuccess);
  Frames(3);
  EXPECT_EQ(answers.size(), 4u);
  EXPECT_TRUE(log.Contains("=========GameCenter Callback==========True"));
}

// Each text has one wrong member: a list for the object, a number for the player id, a text for
// the flag, and a negative delay. All must throw while parsing, so a faulty scenario never reaches
// a test as defaults.
TEST(LocalPlayerScenarioTest, MalformedMembersAreRefusedByName) {
  for (const char* bad : {R"({"game_center":[]})", R"({"game_center":{"player_id":1}})",
                          R"({"game_center":{"authenticates":"yes"}})", R"({"game_center":{"delay_frames":-1}})"}) {
    EXPECT_THROW(platform::AndroidScenario::FromJson(bad), engine::Exception) << bad;
  }
}

}  // namespace
