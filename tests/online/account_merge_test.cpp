// Binding login platforms to the account and merging with an account that already exists, end to end.

#include <gtest/gtest.h>

#include "services_fixture.h"

namespace {

using online::AccountMergeController;
using online::LoginGameController;
using sdk::LoginPlatform;

class AccountMergeTest : public servicestest::ServicesFixture {
 protected:
  AccountMergeTest() { StartSdk(); }
  // Runs the whole login up to the point where the list of bound platforms has come back once, so
  // a test that calls this starts from the server's list and not from an empty one.
  void LoggedIn() {
    StartServer();
    int lists = 0;
    AccountMergeController::OnRequsetAreadyBindPlatformCallBack.Add(
        [&](const std::vector<LoginPlatform>&) { ++lists; });
    LoginAccount();
    // An ASSERT in a helper leaves only the helper: on a timeout the failure is recorded, but the
    // calling test still runs on.
    ASSERT_TRUE(FramesUntil([&] { return lists == 1; }));
  }
};

TEST_F(AccountMergeTest, EveryLoginReplyAsksForTheBoundPlatformsEvenARefusedOne) {
  // A code other than 0 makes the server refuse the login. The list of bound platforms must still
  // be fetched and delivered.
  login.code = 20001;
  bind.bound = {"Tourist", "WeiXin"};
  StartServer();
  std::vector<LoginPlatform> got;
  AccountMergeController::OnRequsetAreadyBindPlatformCallBack.Add(
      [&](const std::vector<LoginPlatform>& l) { got = l; });
  LoginAccount();
  ASSERT_TRUE(FramesUntil([&] { return !got.empty(); }));
  EXPECT_EQ(got, (std::vector<LoginPlatform>{LoginPlatform::Tourist, LoginPlatform::WeiXin}));
  // The list reaches the game in two ways, through the callback and through the stored copy, and
  // both must agree.
  EXPECT_EQ(AccountMergeController::GetAreadyBindPlatform(), got);
}

TEST_F(AccountMergeTest, TheStoreIsClosedOnlyToAGuestWithNothingButTheGuestBinding) {
  struct Case {
    std::vector<LoginPlatform> bound;
    LoginPlatform asking;
    bool canUse;
  };
  // A single row is closed: the list holds exactly the guest binding and the guest is asking. An
  // empty list leaves the store open, and so does a second binding, even when the guest asks.
  const std::vector<Case> cases = {
      {{}, LoginPlatform::Tourist, true},
      {{LoginPlatform::Tourist}, LoginPlatform::Tourist, false},
      {{LoginPlatform::Tourist}, LoginPlatform::WeiXin, true},
      {{LoginPlatform::Tourist, LoginPlatform::WeiXin}, LoginPlatform::Tourist, true},
      {{LoginPlatform::Tourist, LoginPlatform::WeiXin}, LoginPlatform::WeiXin, true},
  };
  for (const Case& c : cases) {
    // The getter returns a reference, so this assignment replaces the controller's own list. No
    // server or login is needed for the check.
    AccountMergeController::GetAreadyBindPlatform() = c.bound;
    EXPECT_EQ(AccountMergeController::CheckCanUseStore(c.asking), c.canUse)
        << c.bound.size() << " bound, asking " << sdk::EnumName(c.asking);
  }
}

TEST_F(AccountMergeTest, BindingAnExistingAccountAsksThePlayerAndAddsThePlatform) {
  bind.alreadyExist = true;
  LoggedIn();
  std::vector<online::AccountMergeInfo2Client> infos;
  std::vector<online::ConfirmMergeExistAccount2Client> outcomes;
  AccountMergeController::OnMergeAccountExist.Add([&](const online::AccountMergeInfo2Client& r) { infos.push_back(r); });
  AccountMergeController::OnConfirmMergeExistAccountCallback.Add(
      [&](const online::ConfirmMergeExistAccount2Client& r) { outcomes.push_back(r); });

  // The two text arguments must not reach the server for this platform. The request checked below
  // carries the id and token that the SDK answers with.
  AccountMergeController::MergeLoginPlatform(LoginPlatform::WeiXin, "ignored", "ignored");
  EXPECT_TRUE(servicestest::Noted("Login "));  // any platform but the account login: an empty tag
  EXPECT_TRUE(AccountMergeController::IsWaiting());
  Scripted().Answer(true, "wx-open-id", "wx-token");
  // The waiting state ends inside the SDK's answer, before another frame has run.
  EXPECT_FALSE(AccountMergeController::IsWaiting());
  ASSERT_TRUE(FramesUntil([&] { return !infos.empty(); }));
  const auto sent = fakeserver::RequestsOf(*server, "AccountMergeInfo2Server");
  ASSERT_EQ(sent.size(), 1u);
  const auto content = fakeserver::ContentOf(sent[0]);
  EXPECT_EQ(content.at("loginType").as_string(), "WeiXin");
  EXPECT_EQ(content.at("typeKey").as_string(), "wx-open-id");
  EXPECT_EQ(content.at("pw").as_string(), "wx-token");
  // The token goes to the server as the password, so it must stay out of the log.
  EXPECT_FALSE(log.Contains("wx-token"));
  EXPECT_TRUE(infos[0].alreadyExistAccount);
  ASSERT_TRUE(infos[0].mergeAccount.has_value());
  EXPECT_TRUE(log.Contains("要绑定的账户已存在：u2"));
  // The game login is not started again by the binding's SDK answer.
  EXPECT_EQ(Count("UserLogin2Server"), 1u);

  // The refusal is passed on as useCurrentAccount = false. It still counts as a finished merge:
  // the reply has code 0, and the list grows from Tourist to Tourist and WeiXin.
  AccountMergeController::ConfirmMerge(false);
  ASSERT_TRUE(FramesUntil([&] { return !outcomes.empty(); }));
  EXPECT_FALSE(fakeserver::ContentOf(fakeserver::RequestsOf(*server, "ConfirmMergeExistAccount2Server")[0])
                   .at("useCurrentAccount")
                   .as_bool());
  EXPECT_EQ(outcomes[0].code, 0);
  EXPECT_EQ(AccountMergeController::GetAreadyBindPlatform(),
            (std::vector<LoginPlatform>{LoginPlatform::Tourist, LoginPlatform::WeiXin}));

  // The same platform reported bound again is not listed twice.
  AccountMergeController::ConfirmMerge(true);
  // Waits for the second outcome, since the size check below would also hold before that reply was
  // handled.
  ASSERT_TRUE(FramesUntil([&] { return outcomes.size() == 2; }));
  EXPECT_TRUE(log.Contains("已包含绑定平台：WeiXin"));
  EXPECT_EQ(AccountMergeController::GetAreadyBindPlatform().size(), 2u);
}

TEST_F(AccountMergeTest, ServerCodesReachTheGameAndAFailedBindingIsLogged) {
  // Both codes are errors, one for each step, so the test can tell which reply reached which
  // callback.
  bind.mergeCode = 20102;
  bind.confirmCode = 20103;
  LoggedIn();
  int mergeCode = 0, confirmCode = 0;
  AccountMergeController::OnMergeAccountExist.Add([&](const online::AccountMergeInfo2Client& r) { mergeCode = r.code; });
  AccountMergeController::OnConfirmMergeExistAccountCallback.Add(
      [&](const online::ConfirmMergeExistAccount2Client& r) { confirmCode = r.code; });
  // No scripted SDK answer is given for the account login, yet the request goes out and its reply
  // arrives.
  AccountMergeController::MergeLoginPlatform(LoginPlatform::AccountLogin, " other ", "pw");
  ASSERT_TRUE(FramesUntil([&] { return mergeCode == 20102; }));
  AccountMergeController::ConfirmMerge(true);
  ASSERT_TRUE(FramesUntil([&] { return confirmCode == 20103; }));
  EXPECT_TRUE(log.Contains("绑定出错"));
  // A refused confirmation adds nothing: the list is still the one that came with the login.
  EXPECT_EQ(AccountMergeController::GetAreadyBindPlatform(), (std::vector<LoginPlatform>{LoginPlatform::Tourist}));
}

TEST_F(AccountMergeTest, AFailedSdkLoginIsReportedAsCodeMinusOneAndSendsNothing) {
  LoggedIn();
  std::vector<online::ConfirmMergeExistAccount2Client> outcomes;
  AccountMergeController::OnConfirmMergeExistAccountCallback.Add(
      [&](const online::ConfirmMergeExistAccount2Client& r) { outcomes.push_back(r); });
  AccountMergeController::MergeLoginPlatform(LoginPlatform::WeiXin, "", "");
  AccountMergeController::MergeLoginPlatform(LoginPlatform::WeiXin, "", "");  // still waiting: refused
  EXPECT_TRUE(log.Contains("AccountMergeController => 等待sdk返回登录信息"));
  // Two calls were made but the SDK was asked once, so the second call was stopped before it got
  // there.
  EXPECT_EQ(servicestest::CountNoted("Login "), 1);
  Scripted().Answer(false);
  // Checked without running a frame: the failure is raised directly from the SDK's answer, with no
  // server reply involved.
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].code, -1);
  EXPECT_EQ(outcomes[0].loginType, LoginPlatform::WeiXin);
  // A few frames give a request sent by mistake the chance to go out before the count is checked.
  Frames(5);
  EXPECT_EQ(Count("AccountMergeInfo2Server"), 0u);
}

}  // namespace
