// Answers of the Android SDK layer: sent by the stand-in through the engine's message queue to
// "CallBackObject", dispatched on the main thread between frames to the facade's result callbacks.
#include <gtest/gtest.h>

#include "sdk_bridge_fixture.h"

namespace {

using platform::SdkInterfaceStandIn;
using sdk::SDKManager;

// Adds a bridged start and handlers that turn each result into one line of `got`, so that a test
// compares whole answers as text.
class SdkCallbacksTest : public sdktest::SdkBridgeFixture {
 protected:
  void Bridge(platform::SdkScenario java = {}) {
    StartAndroid(std::move(java));
    WriteScheme(R"({"UseNewSDKManager":true})");
    SDKManager::Init();
    Listen();
    log.Clear();
  }
  // Every result callback writes one line.
  void Listen() {
    // These handlers capture the fixture but sit in static lists of SDKManager, so they must not
    // remain there once the fixture is gone. The last three texts are quoted to make empty ones
    // visible: "login true u1 AccountLogin None '' '' ''".
    SDKManager::s_loginCallBack.Add([this](sdk::OnLoginInfo i) {
      got.push_back("login " + std::string(i.isSuccess ? "true " : "false ") + i.accountId + " " +
                    sdk::EnumName(i.loginPlatform) + " " + sdk::EnumName(i.error) + " '" + i.sdkError + "' '" +
                    i.nickName + "' '" + i.headPortrait + "'");
    });
    // The fields appear as store, goods id, order, currency, goods name, receipt, price and goods
    // type, then the quoted error, as in "pay true WX g1 o1 CNY Gem r1 0.99 ONCE_ONLY ''".
    SDKManager::s_payCallBack.Add([this](sdk::OnPayInfo i) {
      got.push_back("pay " + std::string(i.isSuccess ? "true " : "false ") + sdk::EnumName(i.storeName) + " " +
                    i.goodsId + " " + i.orderID + " " + i.currency + " " + i.goodsName + " " + i.receipt + " " +
                    sdk::FloatText(i.price) + " " + sdk::EnumName(i.goodsType) + " '" + i.error + "'");
    });
    SDKManager::s_goodsInfoCallBack.Add(
        [this](sdk::GoodsInfoFromSDK i) { got.push_back("goods " + i.goodsId + " " + i.localizedPriceString); });
    SDKManager::s_adCallBack.Add([this](sdk::OnADInfo i) {
      got.push_back("ad " + sdk::EnumName(i.aDType) + " " + sdk::EnumName(i.result) + " " + i.tag);
    });
    // " night" is added only when the flag is set, so a plain daytime answer ends with the online
    // time, as in "realname play adult IsRealName 0".
    SDKManager::s_realNameCallBack.Add([this](sdk::RealNameData d) {
      got.push_back("realname " + std::string(d.canPlay ? "play " : "noplay ") + (d.isAdult ? "adult " : "minor ") +
                    sdk::EnumName(d.realNameStatus) + " " + std::to_string(d.onlineTime) + (d.isNight ? " night" : ""));
    });
    SDKManager::s_payLimitCallBack.Add(
        [this](bool l, int a) { got.push_back("limit " + std::string(l ? "true " : "false ") + std::to_string(a)); });
    SDKManager::s_RealNameLogoutCallBack.Add([this] { got.push_back("logout"); });
  }
  // Sends the answer as the Java side does and runs frames until it has certainly arrived.
  void Answer(const std::string& text) {
    // The answer is posted with a delay of one frame, so the single frame run next is the one that
    // delivers it. Without that frame `got` would still be empty when a test looks.
    SdkInterfaceStandIn::PostCallBack(text, 1);
    Frames(1);
  }
  // The lines of all handlers in the order they arrived. Tests clear it between answers where they
  // compare it as a whole.
  std::vector<std::string> got;
};

TEST_F(SdkCallbacksTest, EveryAnswerFamilyReachesItsResultCallback) {
  struct Case {
    const char* name;
    const char* text;
    // Empty where the answer must reach no handler, whether it was abandoned with an error or
    // passed over in silence.
    std::vector<std::string> got;
    // One for an answer given up because a member is missing or unreadable, and also for Debug
    // OnError, whose content is itself logged as an error. A module or function that has nothing
    // to report gives zero here as well as no line.
    std::size_t errors;  // error lines logged
  };
  // The members common to the pay answers, without braces, so that each text below varies only
  // success, price, error and function.
  const std::string payMembers =
      R"("Payment":"WX","GoodsID":"g1","OrderID":"o1","Currency":"CNY","GoodsName":"Gem","Receipt":"r1","GoodsType":"ONCE_ONLY")";
  // A failed payment still carries its price and goods members, and they are all passed on
  // together with the error.
  const std::string payFailed =
      R"({"ModuleName":"Pay","FunctionName":"OnPay","IsSuccess":"false","Error":"cancelled","Price":"6",)" +
      payMembers + "}";
  // Price is required even for a success: without it the answer is abandoned and no pay result is
  // raised.
  const std::string payNoPrice = R"({"ModuleName":"Pay","IsSuccess":"true",)" + payMembers + "}";
  const std::string payBadPrice = R"({"ModuleName":"Pay","IsSuccess":"TRUE","Price":"six",)" + payMembers + "}";
  // Without a FunctionName a Pay answer counts as a payment result; only GetGoodsInfo is steered
  // to the goods callback. "True" is accepted as well as "true".
  const std::string payOk = R"({"ModuleName":"Pay","IsSuccess":"True","Price":"0.99",)" + payMembers + "}";
  // The rows pin the reading rules. A login without a platform becomes AccountLogin, and its Error
  // is kept only when it failed. AccountId may be empty on a failure but is not optional on a
  // success. Enumeration names are case-sensitive ("weixin" is refused) and "yes" is no boolean. A
  // goods price answer does not read IsSuccess, so "x" there does no harm. A pay limit must be a
  // whole number: "600" and a bare 600 both give 600, while "6.5" is refused.
  const Case cases[] = {
      {"login without platform",
       R"({"ModuleName":"Login","IsSuccess":"true","AccountId":"u1"})",
       {"login true u1 AccountLogin None '' '' ''"},
       0},
      {"successful login with Error",
       R"({"ModuleName":"Login","IsSuccess":"true","AccountId":"u1","Error":"x"})",
       {"login true u1 AccountLogin None '' '' ''"},
       0},
      {"failed login",
       R"({"ModuleName":"Login","IsSuccess":"false","AccountId":"","Error":"denied"})",
       {"login false  AccountLogin SDKError 'denied' '' ''"},
       0},
      {"login with everything",
       R"({"ModuleName":"Login","IsSuccess":"true","AccountId":"u2","NickName":"Nick","HeadPortrait":"h.png","loginPlatform":"WeiXin"})",
       {"login true u2 WeiXin None '' 'Nick' 'h.png'"},
       0},
      {"login without account", R"({"ModuleName":"Login","IsSuccess":"true"})", {}, 1},
      {"login with a bad platform",
       R"({"ModuleName":"Login","IsSuccess":"true","AccountId":"u1","loginPlatform":"weixin"})",
       {},
       1},
      {"login with a bad boolean", R"({"ModuleName":"Login","IsSuccess":"yes","AccountId":"u1"})", {}, 1},
      {"failed pay", payFailed.c_str(), {"pay false WX g1 o1 CNY Gem r1 6 ONCE_ONLY 'cancelled'"}, 0},
      {"pay without price", payNoPrice.c_str(), {}, 1},
      {"pay with a bad price", payBadPrice.c_str(), {}, 1},
      {"pay without function", payOk.c_str(), {"pay true WX g1 o1 CNY Gem r1 0.99 ONCE_ONLY ''"}, 0},
      {"goods price",
       R"({"ModuleName":"Pay","FunctionName":"GetGoodsInfo","GoodsID":"g1","localizedPriceString":"¥6","IsSuccess":"x"})",
       {"goods g1 ¥6"},
       0},
      {"advert",
       R"({"ModuleName":"AD","FunctionName":"OnAD","ADType":"Reward","ADResult":"Show_Finished","Tag":"t"})",
       {"ad Reward Show_Finished t"},
       0},
      {"advert with a bad type",
       R"({"ModuleName":"AD","FunctionName":"OnAD","ADType":"Nope","ADResult":"Show_Finished","Tag":"t"})",
       {},
       1},
      {"other advert function", R"({"ModuleName":"AD","FunctionName":"LoadAD"})", {}, 0},
      {"real-name state",
       R"({"ModuleName":"RealName","FunctionName":"RealNameCallBack","IsAdult":"true","RealNameStatus":"IsRealName"})",
       {"realname play adult IsRealName 0"},
       0},
      {"real-name state without status",
       R"({"ModuleName":"RealName","FunctionName":"RealNameCallBack","IsAdult":"false"})",
       {},
       1},
      {"pay limit",
       R"({"ModuleName":"RealName","FunctionName":"PayLimitCallBack","IsPayLimit":"True","PayAmount":"600"})",
       {"limit true 600"},
       0},
      {"pay limit with a bad amount",
       R"({"ModuleName":"RealName","FunctionName":"PayLimitCallBack","IsPayLimit":"True","PayAmount":"6.5"})",
       {},
       1},
      {"real-name logout", R"({"ModuleName":"RealName","FunctionName":"RealNameLogout"})", {"logout"}, 0},
      {"other real-name function", R"({"ModuleName":"RealName","FunctionName":"IsAdult"})", {}, 0},
      {"debug log", R"({"ModuleName":"Debug","FunctionName":"OnLog","Content":"hello"})", {}, 0},
      {"debug error", R"({"ModuleName":"Debug","FunctionName":"OnError","Content":"bad"})", {}, 1},
      {"debug other", R"({"ModuleName":"Debug","FunctionName":"OnInit","Content":"x"})", {}, 0},
      {"log module", R"({"ModuleName":"Log","FunctionName":"LogEvent"})", {}, 0},
      {"init module", R"({"ModuleName":"Init"})", {}, 0},
      {"life cycle module", R"({"ModuleName":"LifeCycle","FunctionName":"OnApplicationQuit"})", {}, 0},
      {"no module", R"({"FunctionName":"OnLogin"})", {}, 0},
      {"not JSON", "{oops", {}, 1},
      {"an array", "[1,2]", {}, 1},
      {"numbers as text",
       R"({"ModuleName":"RealName","FunctionName":"PayLimitCallBack","IsPayLimit":false,"PayAmount":600})",
       {"limit false 600"},
       0},
  };
  // One start serves all rows, so the loop also shows that an abandoned answer does not disturb
  // the ones after it.
  Bridge();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both records are emptied for each row; otherwise the lines and errors of earlier rows would
    // be counted again.
    got.clear();
    log.Clear();
    Answer(c.text);
    // Compared as a whole, so an answer that reached a second callback by mistake would fail too.
    EXPECT_EQ(got, c.got);
    // Abandoned answers reach the engine's message handling, which logs them as exceptions.
    EXPECT_EQ(log.Errors().size() + log.Of(engine::LogType::Exception).size(), c.errors);
  }
  // The answers are independent: one that failed leaves the next to be handled.
  got.clear();
  Answer(R"({"ModuleName":"RealName","FunctionName":"RealNameLogout"})");
  EXPECT_EQ(got, std::vector<std::string>{"logout"});
}

TEST_F(SdkCallbacksTest, DebugLinesAreLoggedAtTheirLevel) {
  Bridge();
  Answer(R"({"ModuleName":"Debug","FunctionName":"OnLog","Content":"hello"})");
  Answer(R"({"ModuleName":"Debug","FunctionName":"OnError","Content":"bad"})");
  // Only the last information line is compared, since other lines of that level may come before
  // it. The error list below is compared whole, so the first answer must not have logged an error.
  EXPECT_EQ(log.Infos().back(), "SDKManagerNew OnLog : hello");
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"SDKManagerNew OnError : bad"});
}

TEST_F(SdkCallbacksTest, AnswersArriveBetweenFramesAfterTheirDelay) {
  platform::SdkScenario java;
  platform::SdkCannedCallback login;
  // The canned answer is chosen by these members of the request. LoginBySDKName sends both of
  // them, so it triggers the answer; its name and tag need not be listed here.
  login.request = {{"ModuleName", "Login"}, {"FunctionName", "Login"}};
  // Counted from the request: the two frames run first leave `got` empty, and the third delivers
  // the answer.
  login.delay_frames = 3;
  login.text = R"({"ModuleName":"Login","IsSuccess":"true","AccountId":"u9","loginPlatform":"WeiXin"})";
  java.callbacks.push_back(login);
  Bridge(java);
  SDKManager::LoginBySDKName("WeiXin", "t");
  SDKManager::LoginOut("WeiXin", "t");  // matches no canned answer
  Frames(2);
  EXPECT_TRUE(got.empty());
  Frames(1);
  EXPECT_EQ(got, std::vector<std::string>{"login true u9 WeiXin None '' '' ''"});
  // Further frames bring nothing more, because one request yields one answer.
  Frames(5);
  EXPECT_EQ(got.size(), 1u);
}

TEST_F(SdkCallbacksTest, AFailingHandlerIsLoggedAndTheNextAnswerStillArrives) {
  Bridge();
  // Assigning replaces the recording handler that Bridge installed, so this login leaves no line
  // in `got`. The two Add calls below keep the recording handlers and put a throwing one beside
  // them.
  SDKManager::s_loginCallBack = sdk::LoginCallBack([](sdk::OnLoginInfo) { throw std::runtime_error("handler broke"); });
  SDKManager::s_payCallBack.Add([](sdk::OnPayInfo) { throw std::runtime_error("verify broke"); });
  SDKManager::s_goodsInfoCallBack.Add([](sdk::GoodsInfoFromSDK) { throw std::runtime_error("shop broke"); });
  Answer(R"({"ModuleName":"Login","IsSuccess":"true","AccountId":"u1"})");
  Answer(
      R"({"ModuleName":"Pay","IsSuccess":"true","Price":"1","Payment":"WX","GoodsID":"g","OrderID":"o","Currency":"c","GoodsName":"n","Receipt":"r","GoodsType":"NORMAL"})");
  Answer(R"({"ModuleName":"Pay","FunctionName":"GetGoodsInfo","GoodsID":"g1","localizedPriceString":"6"})");
  // Each kind of answer has its own error text, and each count is one, so all three answers were
  // handled although every one of them met a throwing handler.
  EXPECT_EQ(log.CountStartingWith("OnLogin Error "), 1u);
  EXPECT_EQ(log.CountStartingWith("OnPayCallBack Error"), 1u);
  EXPECT_EQ(log.CountStartingWith("OnGetGoodsInfo Error"), 1u);
  EXPECT_TRUE(log.Contains("SDKManagerNew OnLogin u1"));
  // The throwing login handler must go before the recording one returns. Listen adds to all the
  // lists, so the pay and goods lists now hold their recording handler twice. That is why only a
  // login answer is sent afterwards, and it gives exactly one line.
  SDKManager::s_loginCallBack.Clear();
  Listen();
  got.clear();
  Answer(R"({"ModuleName":"Login","IsSuccess":"true","AccountId":"u2"})");
  EXPECT_EQ(got.size(), 1u);
}

TEST_F(SdkCallbacksTest, OtherAnswersReachTheListenersOfTheirFunction) {
  Bridge();
  std::vector<std::string> heard;
  sdk::OtherCallBack listener;
  // Lambdas cannot be compared, so the handler is given an explicit identity made from the address
  // of `heard`; the same listener object is later passed for removal. data.at would throw for an
  // answer without "Size".
  listener.Add(engine::HandlerId{&heard, &heard}, [&](sdk::OnOtherInfo i) { heard.push_back(i.data.at("Size")); });
  SDKManager::AddOtherCallBackListener("GetAPKSize", listener);
  Answer(R"({"ModuleName":"Other","FunctionName":"GetAPKSize","Size":"1024"})");
  // A function without a listener: it must not reach the one above, which would not find "Size" in
  // it.
  Answer(R"({"ModuleName":"Other","FunctionName":"DownloadAPK","Progress":"5"})");
  EXPECT_EQ(heard, std::vector<std::string>{"1024"});
  SDKManager::RemoveOtherCallBackListener("GetAPKSize", listener);
  // Cleared here so that the empty log below shows that an answer nobody listens to is dropped
  // without a message, and so that the final error list holds only the two lines of the failed
  // removal.
  log.Clear();
  Answer(R"({"ModuleName":"Other","FunctionName":"GetAPKSize","Size":"2048"})");
  EXPECT_EQ(heard.size(), 1u);
  EXPECT_TRUE(log.Lines().empty());
  SDKManager::RemoveOtherCallBackListener("Never", listener);  // bridged: both tables log
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{"RemoveOtherCallBackListener 不存在的 function Name ->Never<-",
                                                    "RemoveOtherCallBackListener 不存在的 function Name ->Never<-"}));
}

TEST_F(SdkCallbacksTest, AnswersSentAfterDisposeAreLost) {
  Bridge();
  // Dispose removes the receiver of the answers. The frame that follows lets this take effect
  // before the next answer is posted.
  sdk::SDKManagerNew::Dispose();
  Frames(1);
  Answer(R"({"ModuleName":"RealName","FunctionName":"RealNameLogout"})");
  EXPECT_TRUE(got.empty());
  // The message queue still delivers, but finds no object of that name; it logs this and the
  // result handlers are not called.
  EXPECT_TRUE(log.Contains("CallBackObject not found"));
}

}  // namespace

namespace {

// The example scenario of `--android`, through the alternative launch that starts the SDK facade.
TEST_F(SdkCallbacksTest, TheAlternativeLaunchStartsTheFacadeAndTheExampleScenarioAnswers) {
  // The path starts from the parent of the data folder, so the test needs the source tree's layout
  // with apps/planet beside that folder.
  auto example = std::filesystem::path(engine::Application::DataPath()).parent_path() / "apps" / "planet" /
                 "android_scenario.json";
  platform::AndroidScenario scenario = platform::AndroidScenario::LoadFile(example.string());
  // The steps of Start are done by hand, because this test brings its own scenario and must hold
  // on to the application manager that Launch returns.
  android = std::make_unique<platform::AndroidStandIn>(scenario);
  sdk::RegisterSdk();
  // Must be written before AppLaunchBackUp, which starts the facade and reads the scheme.
  WriteScheme(R"({"UseNewSDKManager":true})");
  core::ApplicationManager& app = Launch("", core::AppMode::Release);
  EXPECT_FALSE(SDKManager::isInit);  // the first launch leaves the facade alone
  app.AppLaunchBackUp();
  EXPECT_TRUE(SDKManager::isInit);
  EXPECT_TRUE(SDKManager::s_useNewSDKManager);
  Listen();
  // Both logins get the same canned answer. The second one asks for "WeiXin" yet reports Tourist,
  // so the platform in the result is the one the answer names and not the one requested.
  SDKManager::Login(std::nullopt);
  SDKManager::LoginBySDKName("WeiXin", std::nullopt);
  Frames(2);
  EXPECT_EQ(got, (std::vector<std::string>{"login true player-1 Tourist None '' '' ''",
                                           "login true player-1 Tourist None '' '' ''"}));
  // These expectations, like the account above, depend on the example scenario file, so a change
  // to that file can break this test.
  EXPECT_TRUE(SDKManager::GetPrePay("WX"));
  EXPECT_FALSE(SDKManager::GetReSendPay("AliPay"));
}

}  // namespace
