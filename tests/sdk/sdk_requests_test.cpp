// The native requests as the Java side receives them, the direct questions, channel properties, the
// bridge's start-up and the vocabulary.
#include <gtest/gtest.h>

#include <functional>

#include "core/app/service_slots.h"
#include "sdk/register_sdk.h"
#include "sdk/sdk_interface_define.h"
#include "sdk_bridge_fixture.h"

namespace {

using sdk::ADType;
using sdk::GoodsType;
using sdk::PayInfo;
using sdk::SDKManagerNew;

// Tests call StartAndroid themselves, after filling in a scenario where one is needed, because
// that call takes the Java side's answers and the names of the methods that are to fail.
class SdkRequestsTest : public sdktest::SdkBridgeFixture {
 protected:
  void SetUp() override {
    // The current facts are copied and one field is replaced, so the rest stay as they were. The
    // fixed identifier is what makes "Device":"dev-1" predictable in the login texts below.
    platform::DeviceFacts facts = platform::DeviceFacts::Current();
    facts.unique_identifier = "dev-1";
    platform::DeviceFacts::Override(facts);
  }
};

// The comparison is on whole strings, so key order, quoting and spacing count as well as values. A
// null argument has two forms: some fields are written as a bare undefined without quotes, as the
// login tag is, while others, such as the SDKName of a real-name request, are left out with their
// key. A change that treats all nulls alike breaks rows here.
TEST_F(SdkRequestsTest, RequestTextsAreWrittenExactlyAsTheJavaSideReadsThem) {
  struct Case {
    const char* name;
    std::function<void()> send;
    const char* text;
  };
  // The null tag must come out as undefined, and the float 0.99f as "0.99" with no extra digits.
  // The prepay id is assigned separately because it is not among the constructor's arguments.
  PayInfo stored("g1", "Gem", std::nullopt, GoodsType::ONCE_ONLY, "o1", 0.99f, "CNY", "u1", "WX");
  stored.prepay_id = "p1";
  // Without a store the SDKName key disappears, and a null goods name becomes an empty string,
  // while the null order, currency and user are written as undefined. The whole price 6 is written
  // as "6", without decimals.
  PayInfo bare("g2", std::nullopt, "x", GoodsType::NORMAL, std::nullopt, 6, std::nullopt, std::nullopt, std::nullopt);
  // The map travels as JSON text inside a JSON string, so it is escaped twice. The value two "2"
  // first becomes two \"2\" in the inner object, and its quotes then appear as \\\" in the
  // request.
  sdk::TextMap data;
  data["a"] = "1";
  data["b"] = "two \"2\"";
  const Case cases[] = {
      {"login, no arguments", [] { SDKManagerNew::Login(); }, R"({"ModuleName":"Login","Device":"com.planet.game"})"},
      {"login, null tag", [] { SDKManagerNew::Login("WeiXin", std::nullopt); },
       R"({"ModuleName":"Login","FunctionName":"Login","Device":"dev-1","SDKName":"WeiXin","Tag":undefined})"},
      {"logout", [] { SDKManagerNew::LoginOut("WeiXin", "t"); },
       R"({"ModuleName":"Login","FunctionName":"LoginOut","Device":"dev-1","SDKName":"WeiXin","Tag":"t"})"},
      {"pay with store", [&] { SDKManagerNew::Pay(stored); },
       R"({"SDKName":"WX","ModuleName":"Pay","FunctionName":"OnPay","GoodsID":"g1","GoodsType":"ONCE_ONLY",)"
       R"("OrderID":"o1","Price":"0.99","GoodsName":"Gem","Currency":"CNY","UserID":"u1","Tag":undefined,"PrepayID ":"p1"})"},
      {"pay without store or goods name", [&] { SDKManagerNew::Pay(bare); },
       R"({"ModuleName":"Pay","FunctionName":"OnPay","GoodsID":"g2","GoodsType":"NORMAL","OrderID":undefined,)"
       R"("Price":"6","GoodsName":"","Currency":undefined,"UserID":undefined,"Tag":"x","PrepayID ":undefined})"},
      {"goods price", [] { SDKManagerNew::GetGoodsInfoFromSDK(std::nullopt, "g1"); },
       R"({"ModuleName":"Pay","FunctionName":"GetGoodsInfo","GoodsID":"g1"})"},
      {"goods price named", [] { SDKManagerNew::GetGoodsInfoFromSDK("WX", "g1"); },
       R"({"SDKName":"WX","ModuleName":"Pay","FunctionName":"GetGoodsInfo","GoodsID":"g1"})"},
      {"clear purchase", [] { SDKManagerNew::ClearPurchaseBySDK("WX", "g1", "r1"); },
       R"({"SDKName":"WX","ModuleName":"Pay","FunctionName":"ClearPurchase","GoodsID":"g1","Receipt":"r1"})"},
      {"load advert", [] { SDKManagerNew::LoadAD(ADType::Reward, "t"); },
       R"({"ModuleName":"AD","FunctionName":"LoadAD","ADType":"Reward","Tag":"t"})"},
      {"play advert named", [] { SDKManagerNew::PlayAD("GDT", ADType::Video, std::nullopt); },
       R"({"SDKName":"GDT","ModuleName":"AD","FunctionName":"PlayAD","ADType":"Video","Tag":undefined})"},
      {"close advert", [] { SDKManagerNew::CloseAD(ADType::Banner, "b"); },
       R"({"ModuleName":"AD","FunctionName":"CloseAD","ADType":"Banner","Tag":"b"})"},
      {"advert loaded", [] { SDKManagerNew::ADIsLoaded(ADType::Interstitial, "i"); },
       R"({"ModuleName":"AD","FunctionName":"ADIsLoaded","ADType":"Interstitial","Tag":"i"})"},
      {"event with data", [&] { SDKManagerNew::Log("e1", data); },
       R"({"ModuleName":"Log","FunctionName":"LogEvent","EventID":"e1","EventLabel":undefined,)"
       R"("EventMap":"{\"a\":\"1\",\"b\":\"two \\\"2\\\"\"}"})"},
      {"event with label", [] { SDKManagerNew::Log("e2", "lbl", std::nullopt); },
       R"({"ModuleName":"Log","FunctionName":"LogEvent","EventID":"e2","EventLabel":"lbl"})"},
      {"log login", [] { SDKManagerNew::LogLogin("acc", std::nullopt); },
       R"({"ModuleName":"Log","FunctionName":"LogLogin","AccountId":"acc"})"},
      {"log logout", [&] { SDKManagerNew::LogLoginOut("acc", data); },
       R"({"ModuleName":"Log","FunctionName":"LogLoginOut","AccountId":"acc","EventMap":"{\"a\":\"1\",\"b\":\"two \\\"2\\\"\"}"})"},
      {"log pay", [] { SDKManagerNew::LogPay("o1", "g1", 1, 6, "CNY", "WX"); },
       R"({"ModuleName":"Log","FunctionName":"LogPay","OrderID":"o1","GoodsID":"g1","Price":"6","Currency":"CNY",)"
       R"("Payment":"WX","Count":"1"})"},
      {"log pay success", [] { SDKManagerNew::LogPaySuccess("o1"); },
       R"({"ModuleName":"Log","FunctionName":"LogPaySuccess","OrderID":"o1"})"},
      {"reward currency", [] { SDKManagerNew::LogRewardVirtualCurrency(2.5f, "quest"); },
       R"({"ModuleName":"Log","FunctionName":"LogRewardVirtualCurrency","Count":"2.5","RewardReason":"quest"})"},
      {"purchase currency", [] { SDKManagerNew::LogPurchaseVirtualCurrency("g1", 3, 0.5f); },
       R"({"ModuleName":"Log","FunctionName":"LogPurchaseVirtualCurrency","GoodsID":"g1","Count":"3","Price":"0.5"})"},
      {"use item", [] { SDKManagerNew::LogUseItem("g1", 2); },
       R"({"ModuleName":"Log","FunctionName":"LogUseItem","GoodsID":"g1","Count":"2"})"},
      {"real-name login", [] { SDKManagerNew::RealNameOnLogin("u1", std::nullopt, "t"); },
       R"({"ModuleName":"RealName","FunctionName":"OnLogin","UserID":"u1","Tag":"t"})"},
      {"real-name login named", [] { SDKManagerNew::RealNameOnLogin("u1", "X", std::nullopt); },
       R"({"ModuleName":"RealName","FunctionName":"OnLogin","UserID":"u1","SDKName":"X","Tag":undefined})"},
      {"real-name logout", [] { SDKManagerNew::RealNameOnLogout("X", std::nullopt); },
       R"({"ModuleName":"RealName","FunctionName":"OnLogout","SDKName":"X","Tag":undefined})"},
      {"real-name type", [] { SDKManagerNew::GetRealNameType(std::nullopt, std::nullopt); },
       R"({"ModuleName":"RealName","FunctionName":"GetRealNameType","Tag":undefined})"},
      {"adult", [] { SDKManagerNew::IsAdult("X", "t"); },
       R"({"ModuleName":"RealName","FunctionName":"IsAdult","SDKName":"X","Tag":"t"})"},
      {"online time", [] { SDKManagerNew::GetTodayOnlineTime(std::nullopt, "t"); },
       R"({"ModuleName":"RealName","FunctionName":"GetTodayOnlineTime","Tag":"t"})"},
      {"attestation", [] { SDKManagerNew::StartRealNameAttestation(std::nullopt, "t"); },
       R"({"ModuleName":"RealName","FunctionName":"StartRealNameAttestation","Tag":"t"})"},
      {"pay limit", [] { SDKManagerNew::CheckPayLimit("X", 600, "t"); },
       R"({"SDKName":"X","ModuleName":"RealName","FunctionName":"CheckPayLimit","Tag":"t","PayAmount":"600"})"},
      {"pay amount", [] { SDKManagerNew::LogPayAmount(std::nullopt, 600, "t"); },
       R"({"ModuleName":"RealName","FunctionName":"LogPayAmount","PayAmount":"600","Tag":"t"})"},
      {"exit", [] { SDKManagerNew::Exit(); }, R"({"ModuleName":"Other","FunctionName":"Exit"})"},
      {"clipboard", [] { SDKManagerNew::ToClipboard("copy \xE4\xB8\xAD"); },
       R"({"ModuleName":"Other","FunctionName":"CopyToClipboard","Content":"copy \u4e2d"})"},
      {"download, no url", [] { SDKManagerNew::DownloadApk(std::nullopt); },
       R"({"ModuleName":"Other","FunctionName":"DownloadAPK"})"},
      {"apk size", [] { SDKManagerNew::GetAPKSize("http://x/a.apk"); },
       R"({"ModuleName":"Other","FunctionName":"GetAPKSize","DownloadURL":"http://x/a.apk"})"},
      {"quit", [] { SDKManagerNew::QuitApplication(); },
       R"({"ModuleName":"LifeCycle","FunctionName":"OnApplicationQuit"})"},
  };
  StartAndroid();
  SDKManagerNew::isRePackage = true;  // analytics requests are sent only to a build with the native layer
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the requests of earlier rows would still be in the list, and the comparison
    // with a single text would fail from the second row on.
    Java().ClearCalls();
    c.send();
    // Comparing with a list of one element also catches a sender that sends nothing or sends
    // twice.
    EXPECT_EQ(Java().Requests(), std::vector<std::string>{c.text});
  }
}

// One sender of each kind is tried: a plain event, a login, a payment and an item use. The test is
// the counterpart of the table above, which has to set the flag before its analytics rows produce
// anything.
TEST_F(SdkRequestsTest, AnalyticsRequestsAreNotSentWithoutTheNativeLayer) {
  StartAndroid();
  // Stops the test at once if the flag is already set, since the silence checked below would then
  // have nothing to do with the flag.
  ASSERT_FALSE(SDKManagerNew::isRePackage);
  SDKManagerNew::Log("e", std::nullopt);
  SDKManagerNew::LogLogin("a", std::nullopt);
  SDKManagerNew::LogPay("o", "g", 1, 1, "c", "p");
  SDKManagerNew::LogUseItem("g", 1);
  // Calls is checked instead of Requests, so that a property lookup or a direct question would be
  // noticed as well as a request text.
  EXPECT_TRUE(Java().Calls().empty());
}

// Masking applies to the logged copy alone: the same call has to write *** in the log and still
// hand the full text to Java. Both halves are checked, because masking the request itself would
// break the login.
TEST_F(SdkRequestsTest, CredentialsAndReceiptsStayOutOfTheLog) {
  StartAndroid();
  // Drops the start-up lines, so the checks below judge only what the four senders write.
  log.Clear();
  SDKManagerNew::Login("AccountLogin", "player|5f4dcc3b5aa765d61d8327deb882cf99");
  SDKManagerNew::ClearPurchaseBySDK("WX", "g1", "receipt-secret");
  SDKManagerNew::ToClipboard("redeem-CODE-1");
  SDKManagerNew::Pay(PayInfo("g1", "Gem", "tag-visible", GoodsType::NORMAL, "o1", 1, "CNY", "u1", "WX"));
  // Looks for the first eight characters of the part after the bar, so a log line that cuts the
  // tag short after them is caught too.
  EXPECT_FALSE(log.Contains("5f4dcc3b"));
  EXPECT_FALSE(log.Contains("receipt-secret"));
  EXPECT_FALSE(log.Contains("redeem-CODE-1"));
  // The three checks above would also pass on an empty log. Finding the masked fields proves that
  // the requests were logged and that their values were replaced.
  EXPECT_TRUE(log.Contains(R"("Tag":"***")"));
  EXPECT_TRUE(log.Contains(R"("Receipt":"***")"));
  EXPECT_TRUE(log.Contains("tag-visible"));  // only login tags carry credentials
  // The Java side still received the real texts.
  EXPECT_NE(Java().Requests()[0].find("5f4dcc3b"), std::string::npos);
}

// Failure is produced in two ways, first by one Java method that fails while the others work, then
// by taking the whole class away. In both cases the sender must not throw: it logs one line and
// returns its default.
TEST_F(SdkRequestsTest, SendersLogAndGiveTheirDefaultWhenTheJavaSideFails) {
  platform::SdkScenario answers;
  // The scripted answer is false, the opposite of the default, so a result of true can only come
  // from the failure path.
  answers.answers["IsAdult"] = false;
  answers.answers["GetTodayOnlineTime"] = 30;
  // Only the method that carries yes-or-no questions is made to fail. The online time is a number
  // and still gets its scripted 30, which shows that one failing method does not disable the
  // others.
  StartAndroid(answers, {"EngineRequestFunctionBool"});
  log.Clear();
  EXPECT_TRUE(SDKManagerNew::IsAdult(std::nullopt, std::nullopt));  // failed: the default
  EXPECT_EQ(log.CountStartingWith("SDKManagerNew Call Error "), 1u);
  EXPECT_EQ(SDKManagerNew::GetTodayOnlineTime(std::nullopt, std::nullopt), 30);

  // The class is removed and the interface object already held is dropped as well, so neither a
  // new lookup nor the old object can answer.
  platform::JavaRuntime::Unregister(platform::kSdkInterfaceClass);
  SDKManagerNew::androidInterface.reset();
  log.Clear();
  SDKManagerNew::Exit();
  EXPECT_EQ(SDKManagerNew::GetTodayOnlineTime(std::nullopt, std::nullopt), -1);
  // One line comes from Exit, which has no result to return, and one from the online time. The
  // prepay question is asked after this count, so whether it logs is not pinned here.
  EXPECT_EQ(log.CountStartingWith("SDKManagerNew Call Error "), 2u);
  EXPECT_FALSE(SDKManagerNew::GetPrePay("WX"));  // no class: false
}

// Text answers are turned into enum values, and an unknown text must never escape as an exception.
// It costs one logged error and gives NotNeed for a status, or is skipped in a list.
TEST_F(SdkRequestsTest, DirectQuestionsParseTheJavaAnswers) {
  struct Case {
    const char* realName;
    sdk::RealNameStatus status;
    bool error;
  };
  // Matching is case-sensitive: "isrealname" is treated just like "bogus", with the NotNeed status
  // and one error line.
  const Case types[] = {{"IsRealName", sdk::RealNameStatus::IsRealName, false},
                        {"NotRealName", sdk::RealNameStatus::NotRealName, false},
                        {"bogus", sdk::RealNameStatus::NotNeed, true},
                        {"isrealname", sdk::RealNameStatus::NotNeed, true}};
  StartAndroid();
  for (const Case& c : types) {
    SCOPED_TRACE(c.realName);
    platform::SdkScenario s;
    s.answers["GetRealNameType"] = std::string(c.realName);
    // The answers are replaced on the running Java side, so the rows need no restart of the
    // bridge.
    Java().SetScenario(s);
    log.Clear();
    EXPECT_EQ(SDKManagerNew::GetRealNameType(std::nullopt, std::nullopt), c.status);
    EXPECT_EQ(log.CountStartingWith("GetRealNameType error:"), c.error ? 1u : 0u);
  }

  // The text is optional because Java may answer null, which has to be accepted as quietly as an
  // empty text.
  struct Platforms {
    std::optional<std::string> text;
    std::vector<sdk::LoginPlatform> list;
    std::size_t errors;
  };
  using P = sdk::LoginPlatform;
  // The text is split at each bar and the pieces are parsed one by one. "WeiXin|Nope|QQ" keeps the
  // first and last and logs one error for the middle. "WeiXin|" leaves an empty last piece, which
  // counts as unknown and logs one error, whereas a wholly empty text gives no pieces to complain
  // about.
  const Platforms platforms[] = {{"WeiXin|Tourist", {P::WeiXin, P::Tourist}, 0},
                                 {"", {}, 0},
                                 {std::nullopt, {}, 0},
                                 {"WeiXin|Nope|QQ", {P::WeiXin, P::QQ}, 1},
                                 {"WeiXin|", {P::WeiXin}, 1}};
  for (const Platforms& c : platforms) {
    SCOPED_TRACE(c.text.value_or("null"));
    platform::SdkScenario s;
    s.login_platforms = c.text;
    Java().SetScenario(s);
    log.Clear();
    EXPECT_EQ(SDKManagerNew::GetSupportLoginPlatform(), c.list);
    EXPECT_EQ(log.CountStartingWith("SDKManagerNew GetSupportLoginPlatform error:"), c.errors);
  }

  // Each list holds a different name, so a question that read the wrong list would give the wrong
  // answer: VIVO is known for resending but must be refused for prepay.
  platform::SdkScenario s;
  s.prepay = {"WX"};
  s.resend_pay = {"VIVO"};
  s.sdks = {"GDT"};
  Java().SetScenario(s);
  EXPECT_TRUE(SDKManagerNew::GetPrePay("WX"));
  EXPECT_FALSE(SDKManagerNew::GetPrePay("VIVO"));
  EXPECT_TRUE(SDKManagerNew::GetReSendPay("VIVO"));
  EXPECT_TRUE(SDKManagerNew::IsSDKExist("GDT"));
  EXPECT_FALSE(SDKManagerNew::IsSDKExist(std::nullopt));
}

// A lookup has three possible sources: the Java side, a local override and the default passed by
// the caller. The test walks through them first without and then with the native layer.
TEST_F(SdkRequestsTest, ChannelPropertiesComeFromJavaOnlyWithTheNativeLayer) {
  platform::SdkScenario s;
  // The outer key is the group and the inner key the property. The two-argument lookup reads the
  // group "Channel", as the recorded call text further down shows.
  s.properties["Channel"]["CloseGuide"] = "true";
  StartAndroid(s);
  EXPECT_EQ(sdk::SDKManager::GetProperties("CloseGuide", "false"), "false");
  EXPECT_TRUE(Java().Calls().empty());  // not repackaged: Java is never asked

  // The local value wins over the default given in the call, so "local" is returned and not
  // "GameCenter". A name that was never set gives back the null default.
  sdk::SDKManager::SetProperties("ChannelName", "local");
  EXPECT_EQ(sdk::SDKManager::GetProperties("ChannelName", "GameCenter"), "local");
  EXPECT_EQ(sdk::SDKManager::GetPropertiesFromLocal("Missing", std::nullopt), std::nullopt);

  // The platform has to be switched first, because TestIsRePackage leaves the flag false on any
  // platform but Android, even with the class registered.
  engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  SDKManagerNew::TestIsRePackage();
  ASSERT_TRUE(SDKManagerNew::isRePackage);
  EXPECT_EQ(sdk::SDKManager::GetProperties("CloseGuide", "false"), "true");
  // The local override is what the native layer falls back on.
  EXPECT_EQ(sdk::SDKManager::GetProperties("ChannelName", "GameCenter"), "local");
  // The call text is group, property and fallback. Java has no ChannelName in this scenario, so it
  // hands back the fallback it was sent, which is the override and not the caller's "GameCenter".
  EXPECT_EQ(Java().Calls().back().text, "Channel,ChannelName,local");
  // With three arguments the first one names the group. Neither that group nor a default exists
  // here, so the result stays null and does not turn into an empty text.
  EXPECT_EQ(sdk::SDKManager::GetProperties("WeiXin", "AppID", std::nullopt), std::nullopt);
}

// The slots are filled once, before the flag changes, and later reads must see the new state.
// Copying the flag or a property at registration would therefore fail the second half.
TEST_F(SdkRequestsTest, TheFrameworkReadsTheChannelBuildThroughTheServiceSlots) {
  platform::SdkScenario s;
  s.properties["Channel"]["CloseGuide"] = "true";
  StartAndroid(s);
  sdk::RegisterSdk();
  EXPECT_FALSE(core::ServiceSlots::IsRePackage());
  EXPECT_EQ(core::ServiceSlots::GetProperties("CloseGuide", "false"), "false");
  engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  SDKManagerNew::TestIsRePackage();
  EXPECT_TRUE(core::ServiceSlots::IsRePackage());
  EXPECT_EQ(core::ServiceSlots::GetProperties("CloseGuide", "false"), "true");
  EXPECT_FALSE(core::ServiceSlots::IsReplay());  // the developer replay fills its own slot
  // The slots are static and outlive the fixture object, so they are emptied by hand to keep later
  // tests from calling into this bridge.
  core::ServiceSlots::Slots() = {};
}

// Two conditions are needed for the flag, the platform and the class, and each half of the test
// withholds one of them. First the class is there but the platform is wrong, then the platform is
// right but the class is gone.
TEST_F(SdkRequestsTest, TestIsRePackageLooksForTheJavaClassOnlyOnAndroid) {
  StartAndroid();
  SDKManagerNew::TestIsRePackage();
  EXPECT_FALSE(SDKManagerNew::isRePackage);
  EXPECT_TRUE(log.Contains("isRePackage:False"));
  engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  platform::JavaRuntime::Unregister(platform::kSdkInterfaceClass);
  SDKManagerNew::TestIsRePackage();
  EXPECT_FALSE(SDKManagerNew::isRePackage);
  // The log is not cleared between the two runs, so the count of one also says that the first run
  // wrote no such line.
  EXPECT_EQ(log.CountStartingWith("TestIsRePackage"), 1u);
}

TEST_F(SdkRequestsTest, InitTwiceMakesOneCallBackObjectAndOneInitRequest) {
  StartAndroid();
  SDKManagerNew::Init();
  SDKManagerNew::Init();
  int objects = 0;
  // The comparison yields 0 or 1, so the sum is the number of root objects with that name. Find
  // alone could not reveal a second one.
  for (auto* o : world->RootObjects()) objects += o->Name() == "CallBackObject";
  EXPECT_EQ(objects, 1);
  // Nothing is cleared before this, so the single entry covers the start as well as both Init
  // calls.
  EXPECT_EQ(Java().Requests(), std::vector<std::string>{R"({"ModuleName":"Init","ListenerName":"CallBackObject"})"});
  ASSERT_NE(engine::SceneObject::Find("CallBackObject"), nullptr);
  EXPECT_TRUE(engine::SceneObject::Find("CallBackObject")->SurvivesSceneLoads());

  SDKManagerNew::Dispose();
  // One frame is run before looking, which allows Dispose to leave the actual removal of the
  // object to the frame loop.
  Frames(1);
  EXPECT_EQ(engine::SceneObject::Find("CallBackObject"), nullptr);
  EXPECT_EQ(Java().Requests().back(), R"({"ModuleName":"Dispose"})");
  EXPECT_FALSE(SDKManagerNew::isInit);
}

// Taking the text from the name catches a constant whose value was mistyped or pasted from its
// neighbour, without repeating the whole vocabulary here.
TEST(SdkInterfaceDefineTest, EveryTextIsTheNameAfterItsLastUnderscoreSaveTheListedOnes) {
  // These are the names whose text cannot be derived. The first keeps the trailing space that the
  // pay requests contain, and ONCE_ONLY has an underscore of its own, so the rule would cut it to
  // ONLY. Several log functions put Log in front of the last part.
  const std::map<std::string_view, std::string_view> exceptions = {
      {"Pay_ParameterName_PrepayID", "PrepayID "},
      {"Pay_ParameterName_LocalizedPriceString", "localizedPriceString"},
      {"Pay_GoodsTypeEnum_ONCE_ONLY", "ONCE_ONLY"},
      {"Log_FunctionName_Login", "LogLogin"},
      {"Log_FunctionName_LoginOut", "LogLoginOut"},
      {"Log_FunctionName_Event", "LogEvent"},
      {"Log_FunctionName_RewardVirtualCurrency", "LogRewardVirtualCurrency"},
      {"Log_FunctionName_PurchaseVirtualCurrency", "LogPurchaseVirtualCurrency"},
      {"Log_FunctionName_UseItem", "LogUseItem"},
      {"FileName_ChannelProperties", "Channel"}};
  auto all = sdk::SDKInterfaceDefine::All();
  // The fixed count makes adding or dropping a constant a deliberate act, since the loop by itself
  // would accept a shorter list.
  EXPECT_EQ(all.size(), 126u);
  std::set<std::string_view> names;
  for (const auto& c : all) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(names.insert(c.name).second) << "declared twice";
    auto it = exceptions.find(c.name);
    // A name without an underscore is used whole, because rfind then gives npos and the cut starts
    // at 0. Otherwise it starts one past the last underscore, so Login_ParameterName_loginPlatform
    // gives loginPlatform.
    std::string_view rule = c.name.substr(c.name.rfind('_') == std::string_view::npos ? 0 : c.name.rfind('_') + 1);
    EXPECT_EQ(c.text, it != exceptions.end() ? it->second : rule);
  }
  // An exception for a constant that was renamed or removed would otherwise stay in the map
  // unnoticed.
  for (const auto& [name, text] : exceptions) EXPECT_TRUE(names.count(name)) << name;
  EXPECT_EQ(sdk::SDKInterfaceDefine::Login_ParameterName_loginPlatform, "loginPlatform");
}

}  // namespace
