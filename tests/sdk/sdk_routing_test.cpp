// The facade's routing of every family to the adapters or the native layer.
#include <gtest/gtest.h>

#include "sdk_bridge_fixture.h"

namespace {

using sdk::ADType;
using sdk::LoginPlatform;
using sdk::SDKManager;
using sdktest::Entry;
using sdktest::Journal;

// Three records show where a call went: the Journal is written by the fake adapters, the Java
// requests by the native layer, and the log holds the errors. Tests usually check more than one of
// them, so a call that takes both routes or neither is noticed.
class SdkRoutingTest : public sdktest::SdkBridgeFixture {
 protected:
  // The arrays argument is the inside of the scheme object, without braces or a leading comma. The
  // Java scenario goes in first, so its answers are in place by the time the facade is
  // initialised.
  void Init(bool bridged, const std::string& arrays, platform::SdkScenario java = {}) {
    StartAndroid(std::move(java));
    SDKManager::Slots().public_pay_factory = [] { return std::make_shared<sdktest::PublicPayClass>(); };
    // Init(true, "") writes {"UseNewSDKManager":true}. The comma is added only when arrays follow,
    // since a trailing one would spoil the JSON.
    WriteScheme(std::string(R"({"UseNewSDKManager":)") + (bridged ? "true" : "false") +
                (arrays.empty() ? "" : "," + arrays) + "}");
    SDKManager::Init();
    // Initialising may itself leave entries, and the tests compare whole lists, so all three
    // records start empty after it.
    Journal().clear();
    Java().ClearCalls();
    log.Clear();
  }
  std::vector<sdk::OnPayInfo> ListenPay() {
    // Reports are appended to pays in the order they arrive. A test has to call this before
    // paying, because a failed payment can be reported before Pay returns.
    SDKManager::s_payCallBack.Add([this](sdk::OnPayInfo i) { pays.push_back(i); });
    return {};
  }
  // Lives as long as the fixture object, so a test that loops over cases clears it between them.
  std::vector<sdk::OnPayInfo> pays;
};

// Order matters here: calls without a name go to the first entry, Tourist. The second entry gives
// its platform by name and the third by number. The third is also limited to Android, and these
// tests run as LinuxPlayer, so it is not found there.
const std::string kLogins = R"("LoginScheme":[)" + Entry("FakeLogin", R"({"m_SDKName":"Tourist"})") + "," +
                            Entry("FakeLogin", R"({"m_SDKName":"Account","platform":"AccountLogin"})") + "," +
                            Entry("FakeLogin", R"({"m_SDKName":"WX","platform":2,"androidOnly":true})") + "]";

// Without the bridge a login needs a matching adapter, and a missing one is an error. With the
// bridge a platform login tries the adapters first and falls to the native layer, while the plain
// login and the logout go native even though adapters are configured.
TEST_F(SdkRoutingTest, LoginGoesToAdaptersOrTheNativeLayer) {
  struct Case {
    const char* name;
    bool bridged;
    std::function<void()> call;
    // A journal line is the method, the adapter's name and the tag, with a null tag shown as
    // "null". Both lists are compared in every row, so an empty one states that the other route
    // must stay untouched.
    std::vector<std::string> journal;
    std::vector<std::string> requests;
    const char* error;  // prefix of the one error line, or none
  };
  const Case cases[] = {
      {"first adapter", false, [] { SDKManager::Login("t"); }, {"Login Tourist t"}, {}, nullptr},
      {"logout by name", false, [] { SDKManager::LoginOut("Account", "x"); }, {"LoginOut Account x"}, {}, nullptr},
      {"login by name",
       false,
       [] { SDKManager::LoginBySDKName("Account", std::nullopt); },
       {"Login Account null"},
       {},
       nullptr},
      {"unknown name",
       false,
       [] { SDKManager::LoginBySDKName("Nope", "t"); },
       {},
       {},
       "SDKManager Login Exception: Nope===engine::Exception: GetSDKService LoginInterface Exception dont find "
       "->Nope<-"},
      {"by platform",
       false,
       [] { SDKManager::LoginByPlatform(LoginPlatform::AccountLogin, "p"); },
       {"Login Account p"},
       {},
       nullptr},
      {"platform only on Android",
       false,
       [] { SDKManager::LoginByPlatform(LoginPlatform::WeiXin, "p"); },
       {},
       {},
       "SDKManager Login Exception: engine::Exception: SDKManager Login dont find class by platform:LinuxPlayer "
       "loginPlatform:WeiXin"},
      {"bridged login",
       true,
       [] { SDKManager::Login("t"); },
       {},
       {R"({"ModuleName":"Login","Device":"com.planet.game"})"},
       nullptr},
      {"bridged platform falls to native",
       true,
       [] { SDKManager::LoginByPlatform(LoginPlatform::WeiXin, "p"); },
       {},
       {R"({"ModuleName":"Login","FunctionName":"Login","Device":"d","SDKName":"WeiXin","Tag":"p"})"},
       nullptr},
      {"bridged platform adapter first",
       true,
       [] { SDKManager::LoginByPlatform(LoginPlatform::Tourist, "p"); },
       {"Login Tourist p"},
       {},
       nullptr},
      {"bridged logout",
       true,
       [] { SDKManager::LoginOut("Account", "x"); },
       {},
       {R"({"ModuleName":"Login","FunctionName":"LoginOut","Device":"d","SDKName":"Account","Tag":"x"})"},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row needs a facade built from nothing, so the old state is dropped and the fakes are
    // registered again before Init reads the scheme. The device identifier is also set again after
    // the reset, as the bridged rows expect "Device":"d".
    Reset();
    AddFakes();
    android.reset();
    platform::DeviceFacts facts = platform::DeviceFacts::Current();
    facts.unique_identifier = "d";
    platform::DeviceFacts::Override(facts);
    Init(c.bridged, kLogins);
    c.call();
    EXPECT_EQ(Journal(), c.journal);
    EXPECT_EQ(Java().Requests(), c.requests);
    auto errors = log.Errors();
    if (c.error) {
      // Ends the test here if there is no error line, because the next line reads the first one.
      ASSERT_EQ(errors.size(), 1u);
      // A search that may only match at position 0 is a starts-with test, so anything after the
      // expected prefix is left open.
      EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
    } else {
      // The message after the check is built only when the check fails, and then there is a first
      // error to read.
      EXPECT_TRUE(errors.empty()) << errors[0];
    }
  }
}

// Adapters come first in scheme order, and the native list adds only what is still missing.
// Tourist is in both and appears once, so "WeiXin|Tourist" contributes just WeiXin at the end.
TEST_F(SdkRoutingTest, SupportedLoginPlatformsMergeAdaptersAndTheNativeList) {
  platform::SdkScenario java;
  java.login_platforms = "WeiXin|Tourist";
  Init(true,
       R"("LoginScheme":[)" + Entry("FakeLogin") + "," + Entry("FakeLogin", R"({"platform":"AccountLogin"})") + "]",
       java);
  EXPECT_EQ(SDKManager::GetSupportLoginPlatform(),
            (std::vector<LoginPlatform>{LoginPlatform::Tourist, LoginPlatform::AccountLogin, LoginPlatform::WeiXin}));
  // The argument is the fallback list, returned unchanged here because the platform is not
  // Android.
  EXPECT_EQ(SDKManager::GetLoginPlatformsBySDKTool({"Tourist"}), std::vector<std::string>{"Tourist"});
}

TEST_F(SdkRoutingTest, NoLoginPlatformAnywhereIsAnError) {
  Init(false, "");
  EXPECT_TRUE(SDKManager::GetSupportLoginPlatform().empty());
  EXPECT_EQ(log.CountStartingWith("SDKManager Login dont find class by platform:LinuxPlayer please check config"), 1u);
}

// Being on Android is not enough, since the channel is read only once the repackaged flag is set.
// Until then the caller's own list comes back.
TEST_F(SdkRoutingTest, LoginPlatformsFromTheChannelOnAndroid) {
  platform::SdkScenario java;
  java.properties["Channel"]["LoginPlatform"] = "WeiXin|QQ|";
  Init(false, "", java);
  engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  EXPECT_EQ(SDKManager::GetLoginPlatformsBySDKTool({"d"}), std::vector<std::string>{"d"});  // not repackaged
  sdk::SDKManagerNew::TestIsRePackage();
  // This function returns the raw pieces: "WeiXin|QQ|" gives three, the last one empty. Callers
  // get that empty entry, with no parsing into platforms and no filtering.
  EXPECT_EQ(SDKManager::GetLoginPlatformsBySDKTool({"d"}), (std::vector<std::string>{"WeiXin", "QQ", ""}));
}

// An unnamed pay and a named pay choose differently. The unnamed one takes the first adapter. The
// named one looks for an adapter of that name and, finding none, lets the Java prepay answer
// decide between the public pay and the native layer.
TEST_F(SdkRoutingTest, BridgedPayWithoutAdaptersGoesToThePublicPayOrTheNativeLayer) {
  platform::SdkScenario java;
  // Only WX is listed, which is what separates the two named payments below.
  java.prepay = {"WX"};
  Init(true, "", java);
  ListenPay();
  sdk::PayInfo wx("g1", "Gem", "t", sdk::GoodsType::NORMAL, "o1", 6, "CNY", "u1", "WX");
  SDKManager::Pay(wx);
  EXPECT_EQ(Journal(), std::vector<std::string>{"Pay PublicPayClass g1"});
  // The only pay adapter takes every unnamed pay, whatever the store.
  sdk::PayInfo vivo = wx;
  // Only the store differs from the first payment, so a different route could have no other cause.
  vivo.storeName = "VIVO";
  Journal().clear();
  SDKManager::Pay(vivo);
  EXPECT_EQ(Journal(), std::vector<std::string>{"Pay PublicPayClass g1"});
  Journal().clear();
  // Named: a store that pays without a server order goes to the native layer.
  SDKManager::Pay("VIVO", vivo);
  EXPECT_TRUE(Journal().empty());
  ASSERT_EQ(Java().Requests().size(), 1u);
  EXPECT_EQ(Java().Requests()[0].rfind(R"({"SDKName":"VIVO","ModuleName":"Pay","FunctionName":"OnPay")", 0), 0u);
  // No adapter is called WX, but Java lists it for prepay, so the public pay takes it and not the
  // native layer.
  SDKManager::Pay("WX", wx);
  EXPECT_EQ(Journal(), std::vector<std::string>{"Pay PublicPayClass g1"});
  Journal().clear();
  // Confirming falls back to the public pay even for VIVO, whose payment went native. The
  // requested name is passed along as the last item, so the adapter still learns which store is
  // meant.
  SDKManager::ConfirmPay("VIVO", "g1", "r1");
  EXPECT_EQ(Journal(), std::vector<std::string>{"ConfirmPay PublicPayClass g1 r1 VIVO"});
  EXPECT_TRUE(pays.empty());
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(SdkRoutingTest, BridgedPayWithoutSchemeAdaptersGoesToThePublicPayClass) {
  platform::SdkScenario java;
  java.prepay = {"WX"};
  StartAndroid(java);  // no stand-in factory: the real PublicPayClass is appended
  WriteScheme(R"({"UseNewSDKManager":true})");
  SDKManager::Init();
  // The size is asserted first because front() on an empty list is undefined.
  ASSERT_EQ(SDKManager::s_payServiceList->size(), 1u);
  EXPECT_EQ(SDKManager::s_payServiceList->front()->m_SDKName, "PublicPayClass");
  Java().ClearCalls();
  log.Clear();
  ListenPay();
  // The PublicPayClass is the first adapter, so it takes every store; without the game server's payment
  // service linked it reports a failed payment at once instead of waiting for a reply that cannot come.
  sdk::PayInfo info("g1", "Gem", "t", sdk::GoodsType::NORMAL, "o1", 6, "CNY", "u1", "VIVO");
  SDKManager::Pay(info);
  info.storeName = "WX";
  SDKManager::Pay(info);
  // The same object is paid twice with only the store changed, and each report has to carry the
  // store of its own payment. VIVO is not listed for prepay, yet it does not go native, because an
  // unnamed pay stops at the first adapter.
  ASSERT_EQ(pays.size(), 2u);
  EXPECT_FALSE(pays[0].isSuccess);
  EXPECT_EQ(pays[0].storeName, sdk::StoreName::VIVO);
  EXPECT_EQ(pays[1].storeName, sdk::StoreName::WX);
  EXPECT_TRUE(Java().Requests().empty());
}

// A payment that cannot be made must still end in exactly one report, or a caller waiting for the
// result would wait forever. The report repeats the goods, order, store and type, so it can be
// matched to the request.
TEST_F(SdkRoutingTest, PayWithNoAdapterAndNoBridgeReportsAFailedPayment) {
  struct Case {
    const char* name;
    bool init;
    bool named;
    const char* error;  // the reported error starts so
  };
  // Only the unnamed payment before Init has a text of its own, because the adapter list does not
  // exist yet. The named one reports the missing configuration both before and after Init.
  const Case cases[] = {
      {"configured without pay", true, false, "支付SDK 没有配置！ "},
      {"named, configured without pay", true, true, "支付SDK 没有配置！ "},
      {"before Init", false, false, "SDKManager PayInterface adapters absent"},
      {"named, before Init", false, true, "支付SDK 没有配置！ "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    AddFakes();
    android.reset();
    // Reset rebuilds the facade but pays belongs to the test, so without this the second case
    // would count two reports.
    pays.clear();
    if (c.init) {
      Init(false, "");
    } else {
      StartAndroid();
      log.Clear();
    }
    ListenPay();
    // RIGHTS is used instead of the usual NORMAL, so a report that merely filled in the common
    // type would fail.
    sdk::PayInfo info("g1", "Gem", "t", sdk::GoodsType::RIGHTS, "o1", 6, "CNY", "u1", "WX");
    if (c.named)
      SDKManager::Pay("WX", info);
    else
      SDKManager::Pay(info);
    ASSERT_EQ(pays.size(), 1u);
    EXPECT_FALSE(pays[0].isSuccess);
    EXPECT_EQ(pays[0].goodsId, "g1");
    EXPECT_EQ(pays[0].orderID, "o1");
    EXPECT_EQ(pays[0].storeName, sdk::StoreName::WX);
    EXPECT_EQ(pays[0].goodsType, sdk::GoodsType::RIGHTS);
    EXPECT_EQ(pays[0].error.rfind(c.error, 0), 0u) << pays[0].error;
    EXPECT_TRUE(Java().Calls().empty());
  }
}

// Two adapters of one class are told apart by their store. The entry without options answers to WX
// and is first, so it takes the unnamed payment even though the payment itself says VIVO.
TEST_F(SdkRoutingTest, PayAndGoodsGoToTheNamedAdapter) {
  Init(false, R"("PayScheme":[)" + Entry("FakePay") + "," + Entry("FakePay", R"({"store":"VIVO"})") + "]");
  ListenPay();
  sdk::PayInfo info("g1", "Gem", "t", sdk::GoodsType::NORMAL, "o1", 6, "CNY", "u1", "VIVO");
  SDKManager::Pay(info);
  SDKManager::Pay("VIVO", info);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Pay WX g1", "Pay VIVO g1"}));
  EXPECT_TRUE(log.Contains("Pay  SDKname VIVO GetHasSDKService True"));
  // The cast is to a reference, so an adapter of another type throws and fails the test. What is
  // returned is the live adapter, and goods added through it are visible to the facade.
  auto& vivo = dynamic_cast<sdktest::FakePay&>(SDKManager::GetPayService("VIVO"));
  vivo.Goods().push_back(std::make_shared<sdk::LocalizedGoodsInfo>("g9", sdk::GoodsType::NORMAL, 1, "CNY", "x"));
  // The pointers are compared, so the facade has to hand out the adapter's own entry and not an
  // equal copy.
  EXPECT_EQ(SDKManager::GetGoodsInfo("VIVO", "g9", std::nullopt), vivo.Goods()[0]);
  EXPECT_EQ(SDKManager::GetGoodsInfo("g9", std::nullopt), nullptr);  // the first adapter has none
  EXPECT_EQ(SDKManager::GetAllGoodsInfo("VIVO", std::nullopt), &vivo.Goods());
  // An unknown name gives null and one log line. No other adapter is tried, although VIVO does
  // hold g9.
  EXPECT_EQ(SDKManager::GetGoodsInfo("QK", "g9", std::nullopt), nullptr);
  EXPECT_EQ(log.CountStartingWith("支付SDK 没有配置！ "), 1u);
  log.Clear();
  SDKManager::ConfirmPay("QK", "g1", "r");  // no adapter and no PublicPayClass
  EXPECT_EQ(log.CountStartingWith("SDKManager Pay Exception: "), 1u);
  // A confirmation that fails is only logged. Unlike a failed Pay, it sends no payment report to
  // the listeners.
  EXPECT_TRUE(pays.empty());
}

// The adapter names are joined with bars and serve as both the value and the default when no
// StoreName property is set. These entries have no tag, so it is empty.
TEST_F(SdkRoutingTest, PayPlatformListIsBuiltOnceFromTheAdapterNames) {
  Init(true, R"("PayScheme":[)" + Entry("FakePay") + "," + Entry("FakePay", R"({"store":"VIVO"})") + "]");
  const auto& list = SDKManager::GetAllPayPlatformInfos();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].SDKName(), "WX");
  EXPECT_EQ(list[0].payPlatformTag(), "");
  EXPECT_EQ(list[1].SDKName(), "VIVO");
  EXPECT_TRUE(log.Contains("payPlatformValueFromSDK:WX|VIVO defaultValue:WX|VIVO==3"));
  // Set after the first read on purpose. The list already exists, so it keeps its two entries and
  // QK stays unknown, which means a StoreName property has to be in place before anyone asks.
  SDKManager::SetProperties("StoreName", "QK@q");
  EXPECT_EQ(SDKManager::GetAllPayPlatformInfos().size(), 2u);
  EXPECT_TRUE(SDKManager::IncludeThePayPlatform(sdk::StoreName::VIVO));
  EXPECT_FALSE(SDKManager::IncludeThePayPlatform(sdk::StoreName::QK));
}

// Entries are separated by bars, and an optional tag follows the name after an at sign:
// "WX@wx|AliPay" gives WX with tag wx, then AliPay. No pay adapter has to be configured for this.
TEST_F(SdkRoutingTest, PayPlatformListFromTheChannelProperty) {
  Init(false, "");
  SDKManager::SetProperties("StoreName", "WX@wx|AliPay");
  const auto& list = SDKManager::GetAllPayPlatformInfos();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].payPlatformTag(), "wx");
  EXPECT_EQ(list[1].SDKName(), "AliPay");
}

// Both adapters stay configured throughout, so the changes in routing come from the name passed in
// or from the ADPlatform property.
TEST_F(SdkRoutingTest, AdvertsGoToTheFirstTheNamedOrTheNativeLayer) {
  Init(false, R"("ADScheme":[)" + Entry("FakeAD") + "," + Entry("OtherAD") + "]");
  SDKManager::PlayAD(ADType::Reward, "t");
  SDKManager::PlayAD("OtherAD", ADType::Video, std::nullopt);
  SDKManager::LoadAD(ADType::Banner, "b");
  SDKManager::CloseAD("OtherAD", ADType::Banner, "b");
  EXPECT_EQ(Journal(), (std::vector<std::string>{"PlayAD FakeAD Reward t", "PlayAD OtherAD Video null",
                                                 "LoadAD FakeAD Banner b", "CloseAD OtherAD Banner b"}));
  EXPECT_TRUE(log.Contains("======PlayAD==OtherAD===adType==Video==="));
  EXPECT_EQ(SDKManager::GetNowADSDKName(), "FakeAD");
  // Unlike the pay platform list, this choice is not fixed at the first read: the property takes
  // effect although the current name was already asked for.
  SDKManager::SetProperties("ADPlatform", "OtherAD");
  EXPECT_EQ(SDKManager::GetNowADSDKName(), "OtherAD");
  Journal().clear();
  SDKManager::PlayAD(ADType::Reward, "t");
  EXPECT_EQ(Journal(), std::vector<std::string>{"PlayAD OtherAD Reward t"});
  EXPECT_TRUE(SDKManager::ADIsLoaded(ADType::Reward, "t"));
  log.Clear();
  // GDT has no adapter and the bridge is off, so nothing can take these calls. They log one error
  // each in call order and do not fall back to the first adapter. The loaded question answers
  // false.
  SDKManager::PlayAD("GDT", ADType::Reward, "t");
  EXPECT_FALSE(SDKManager::ADIsLoaded("GDT", ADType::Reward, "t"));
  SDKManager::CloseAD("GDT", ADType::Reward, "t");
  SDKManager::LoadAD("GDT", ADType::Reward, "t");
  EXPECT_EQ(log.Errors(),
            (std::vector<std::string>{"SDKManager PlayAD Not find: GDT", "SDKManager ADIsLoaded Not find: GDT",
                                      "SDKManager CloseAD Not find: GDT", "广告SDK 没有配置！ "}));
}

// The requests carry no SDKName, because the unnamed calls leave the choice of advert source to
// the Java side. The loaded question must return Java's true, where an unbridged call with no
// adapter gives false.
TEST_F(SdkRoutingTest, BridgedAdvertsWithoutAdaptersAskTheNativeLayer) {
  platform::SdkScenario java;
  java.answers["ADIsLoaded"] = true;
  Init(true, "", java);
  EXPECT_TRUE(SDKManager::ADIsLoaded(ADType::Video, "v"));
  SDKManager::PlayAD(ADType::Video, "v");
  EXPECT_EQ(Java().Requests(),
            (std::vector<std::string>{R"({"ModuleName":"AD","FunctionName":"ADIsLoaded","ADType":"Video","Tag":"v"})",
                                      R"({"ModuleName":"AD","FunctionName":"PlayAD","ADType":"Video","Tag":"v"})"}));
}

// The failing adapter is listed first on purpose. If its exception ended the loop, the second
// adapter would get nothing and the Journal would be empty.
TEST_F(SdkRoutingTest, AnalyticsReachEveryAdapterPastAFailingOne) {
  Init(false, R"("LogScheme":[)" + Entry("FailingLog") + "," + Entry("FakeLog") + "]");
  SDKManager::Log("level_up", std::nullopt);
  EXPECT_EQ(Journal(), std::vector<std::string>{"Log FakeLog level_up"});
  EXPECT_EQ(log.CountStartingWith("SDKManager Log Exception: "), 1u);
}

// The same call is made twice with only the flag changed, so the bridge setting alone is shown not
// to be enough. The flag is set directly, which leaves the platform as it was.
TEST_F(SdkRoutingTest, BridgedAnalyticsAlsoGoNativeWhenRepackaged) {
  Init(true, "");
  SDKManager::LogPaySuccess("o1");
  EXPECT_TRUE(Java().Requests().empty());
  sdk::SDKManagerNew::isRePackage = true;
  SDKManager::LogPaySuccess("o1");
  EXPECT_EQ(Java().Requests(),
            std::vector<std::string>{R"({"ModuleName":"Log","FunctionName":"LogPaySuccess","OrderID":"o1"})"});
}

// Three setups run in turn: nothing configured, an adapter without the bridge, and the bridge
// without an adapter. Their answers differ, with online times of -1, 42 and 75, so each value
// shows who gave it.
TEST_F(SdkRoutingTest, RealNameChecksTakeTheFirstAdapterTheNativeLayerOrTheDefault) {
  Init(false, "");
  EXPECT_TRUE(SDKManager::IsAdult(std::nullopt, std::nullopt));
  EXPECT_EQ(SDKManager::GetTodayOnlineTime(std::nullopt, std::nullopt), -1);
  EXPECT_EQ(SDKManager::GetRealNameType(std::nullopt, std::nullopt), sdk::RealNameStatus::NotNeed);
  EXPECT_EQ(log.CountStartingWith("realName SDK 没有配置！ "), 3u);
  // The missing service is logged, but not as an error, because these defaults let a game without
  // real-name checks carry on.
  EXPECT_TRUE(log.Errors().empty());

  Reset();
  AddFakes();
  android.reset();
  Init(false, R"("RealNameScheme":[)" + Entry("FakeRealName") + "]");
  EXPECT_FALSE(SDKManager::IsAdult(std::nullopt, std::nullopt));
  EXPECT_EQ(SDKManager::GetTodayOnlineTime(std::nullopt, std::nullopt), 42);
  EXPECT_EQ(SDKManager::GetRealNameType(std::nullopt, std::nullopt), sdk::RealNameStatus::IsRealName);
  std::vector<std::pair<bool, int>> limits;
  SDKManager::s_payLimitCallBack.Add([&](bool l, int a) { limits.emplace_back(l, a); });
  SDKManager::CheckPayLimit(600, "X", "t");
  // Checked straight after the call, so the adapter's answer has to reach the listener before
  // CheckPayLimit returns.
  EXPECT_EQ(limits, (std::vector<std::pair<bool, int>>{{false, 600}}));
  EXPECT_TRUE(Java().Calls().empty());

  Reset();
  AddFakes();
  android.reset();
  platform::SdkScenario java;
  java.answers["GetTodayOnlineTime"] = 75;
  Init(true, "", java);
  EXPECT_EQ(SDKManager::GetTodayOnlineTime("X", "t"), 75);
  SDKManager::RealNameLogin("u1", "X", "t");
  // The last request is read because the online time question has already sent one. The facade
  // takes the user, the name and the tag, and they must land under their own keys.
  EXPECT_EQ(Java().Requests().back(),
            R"({"ModuleName":"RealName","FunctionName":"OnLogin","UserID":"u1","SDKName":"X","Tag":"t"})");
}

TEST_F(SdkRoutingTest, OtherServices) {
  Init(false, R"("OtherScheme":[)" + Entry("FakeOther") + "]");
  SDKManager::ToClipboard("c");
  EXPECT_EQ(Java().Requests().size(), 1u);  // sent whether bridged or not
  EXPECT_TRUE(SDKManager::IsSDKExist("FakeOther"));
  EXPECT_FALSE(SDKManager::IsSDKExist("Nope"));
  SDKManager::RemoveOtherCallBackListener("Never", sdk::OtherCallBack());
  // Removing a listener under a name that was never added is an error line and not an exception.
  // The whole list is compared, so the failed lookup of Nope above must not have logged an error.
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"RemoveOtherCallBackListener 不存在的 function Name ->Never<-"});
  SDKManager::QuitApplication();
  EXPECT_TRUE(engine::Application::QuitRequested());
  // Off Android the engine quits by itself, so the count still holds only the clipboard request.
  // On Android the Java side is told, as the last check shows.
  EXPECT_EQ(Java().Requests().size(), 1u);
  engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  SDKManager::QuitApplication();
  EXPECT_EQ(Java().Requests().back(), R"({"ModuleName":"LifeCycle","FunctionName":"OnApplicationQuit"})");
}

}  // namespace
