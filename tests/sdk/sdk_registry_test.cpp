// The scheme configuration, the one-time Init that builds the adapters, lookups and ExtraInit.
#include <gtest/gtest.h>

#include <sstream>

#include "core/json/json_utils.h"
#include "sdk_bridge_fixture.h"

namespace {

using sdk::SDKManager;
using sdktest::Entry;
using sdktest::Journal;

// An advert adapter whose start fails.
class BrokenAD : public sdktest::FakeAD {
 public:
  // Throws before anything is journaled, so this adapter is seen only in the error log. It is not
  // among the fakes of AddFakes; the test that needs it adds it to the table.
  void Init() override { throw std::runtime_error("no network"); }
  BOOST_DESCRIBE_CLASS(BrokenAD, (sdktest::FakeAD), (), (), ())
};

class SdkRegistryTest : public sdktest::SdkBridgeFixture {
 protected:
  // The slots must be filled before Init, which uses the factory for the bridged pay adapter and
  // calls the real-name start. InitScenarios calls SetUp again for each case after a Reset.
  void SetUp() override {
    StartAndroid();
    SDKManager::Slots().public_pay_factory = [] { return std::make_shared<sdktest::PublicPayClass>(); };
    SDKManager::Slots().real_name_manager_start = [this] { ++realNameStarts; };
  }
  // `arrays` holds the scheme's array members without a leading comma. An empty one gives just
  // `{"SchemeName":"test","UseNewSDKManager":true}` when bridged.
  static std::string Scheme(bool bridged, const std::string& arrays) {
    return std::string(R"({"SchemeName":"test","UseNewSDKManager":)") + (bridged ? "true" : "false") +
           (arrays.empty() ? "" : "," + arrays) + "}";
  }
  // Absent is not the same as empty: a list is absent until Init has built it, while a scheme
  // without entries gives lists that exist and hold nothing.
  static bool AllAbsent() {
    return !SDKManager::s_loginServiceList && !SDKManager::s_payServiceList && !SDKManager::s_ADServiceList &&
           !SDKManager::s_logServiceList && !SDKManager::s_realNameServiceList && !SDKManager::s_otherServiceList;
  }
  // How often Init started the real-name manager: once after a successful build, not at all after
  // a failed one.
  int realNameStarts = 0;
};

TEST_F(SdkRegistryTest, InitScenarios) {
  struct Case {
    const char* name;
    std::optional<std::string> config;  // the whole config text; none: no config
    bool built;
    bool bridged;
    // Prefixes are enough because the rest of some messages comes from the JSON reader.
    std::vector<std::string> errors;  // prefixes of the error lines, in order
  };
  // Makes the same text as WriteScheme but returns it, so that a row can hold a whole
  // configuration, including one that lacks the SDKInfo key.
  auto cfg = [](const std::string& scheme) {
    core::FieldMap f;
    f["SDKInfo"] = core::SingleField(scheme);
    return core::record_text::Write(f);
  };
  // The unknown class stands among valid login, advert, pay and log entries, so a build that kept
  // or started what it had already made would show up in the lists or the journal.
  const std::string unknown = Scheme(false, R"("LoginScheme":[)" + Entry("FakeLogin") + R"(],"ADScheme":[)" +
                                                Entry("FakeAD") + R"(],"PayScheme":[)" + Entry("FakePay") + "," +
                                                Entry("Nope") + R"(],"LogScheme":[)" + Entry("FakeLog") + "]");
  // A missing configuration is no error: Init finishes without a message and without lists. A
  // configuration that cannot be read logs twice, first from the loading and then from Init. A
  // fault in one entry, such as an unknown class, the wrong kind or unreadable content, stops the
  // whole build with a single line.
  const Case cases[] = {
      {"no config", std::nullopt, false, false, {}},
      {"bad JSON", cfg("{not json"), false, false, {"LoadGameSchemeConfig error ", "SDKManager Init Exception: "}},
      {"no SDKInfo key",
       R"({"Other":"{\"m_type\":0,\"m_content\":\"x\",\"m_enumType\":\"\"}"})",
       false,
       false,
       {"LoadGameSchemeConfig error ", "SDKManager Init Exception: "}},
      {"bridged with empty arrays", cfg(Scheme(true, "")), true, true, {}},
      {"unknown class",
       cfg(unknown),
       false,
       false,
       {"SDKManager Init Exception: SDK adapter class not found ->Nope<-"}},
      {"wrong kind",
       cfg(Scheme(false, R"("LoginScheme":[)" + Entry("FakeAD") + "]")),
       false,
       false,
       {"SDKManager Init Exception: SDKManager scheme entry ->FakeAD<- is no LoginInterface"}},
      {"empty class name",
       cfg(Scheme(false, R"("ADScheme":[)" + Entry("") + "]")),
       false,
       false,
       {"SDKManager Init Exception: "}},
      {"unreadable SDKContent",
       cfg(Scheme(false, R"("PayScheme":[)" + Entry("FakePay", "{oops") + "]")),
       false,
       false,
       {"SDKManager Init Exception: "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset also empties the adapter table and the journal, so the fakes are added again before
    // the case starts.
    Reset();
    AddFakes();
    android.reset();
    realNameStarts = 0;
    SetUp();
    // Removes the file of the case before, so that a row without a configuration really finds
    // none.
    std::filesystem::remove_all(assets.Path() / "Resources");
    if (c.config) WriteConfig(*c.config);
    // Cleared after the restart, so that only lines logged by Init are compared.
    log.Clear();
    SDKManager::Init();
    // Set even when the build failed: the flag says that Init has run, not that adapters exist.
    EXPECT_TRUE(SDKManager::isInit);
    EXPECT_EQ(SDKManager::s_useNewSDKManager, c.bridged);
    auto errors = log.Errors();
    // Has to stop the test on a mismatch, because the loop below indexes c.errors with the
    // positions of `errors`.
    ASSERT_EQ(errors.size(), c.errors.size());
    // rfind with position 0 can match only at the start, which makes this a starts-with test.
    for (std::size_t i = 0; i < errors.size(); ++i) EXPECT_EQ(errors[i].rfind(c.errors[i], 0), 0u) << errors[i];
    if (!c.built) {
      // A build that failed part-way leaves nothing half-built and no adapter initialised.
      EXPECT_TRUE(AllAbsent());
      EXPECT_TRUE(Journal().empty());
      EXPECT_EQ(realNameStarts, 0);
      // The lists are absent here, so the checks below must not dereference them.
      continue;
    }
    // Only the bridged row gets this far. Its scheme names no adapters, so the one pay adapter
    // comes from the factory slot, and the object that receives the Java side's answers has been
    // created.
    EXPECT_TRUE(SDKManager::s_loginServiceList->empty());
    EXPECT_TRUE(SDKManager::s_ADServiceList->empty());
    ASSERT_EQ(SDKManager::s_payServiceList->size(), 1u);
    EXPECT_EQ(SDKManager::s_payServiceList->front()->m_SDKName, "PublicPayClass");
    EXPECT_EQ(&SDKManager::GetPayService<sdktest::PublicPayClass>(), SDKManager::s_payServiceList->front().get());
    EXPECT_NE(engine::SceneObject::Find("CallBackObject"), nullptr);
    EXPECT_EQ(realNameStarts, 1);
  }
}

TEST_F(SdkRegistryTest, AdaptersAreNamedByKindAndInitialisedOnce) {
  // Shows where names come from. A login adapter has only the name its field object gives, so the
  // second stays unnamed; an advert adapter gets its class name; a pay adapter gets its store's
  // name. A store may be written as a name or as a number, 24 being Lenovo, and an unknown member
  // is ignored.
  WriteScheme(Scheme(false, R"("LoginScheme":[)" + Entry("FakeLogin", R"({"m_SDKName":"Tourist"})") + "," +
                                Entry("FakeLogin") + R"(],"ADScheme":[)" + Entry("FakeAD") + R"(],"PayScheme":[)" +
                                Entry("FakePay") + "," + Entry("FakePay", R"({"store":"VIVO","unknown":1})") + "," +
                                Entry("FakePay", R"({"store":24})") + R"(],"LogScheme":[)" + Entry("FakeLog") +
                                R"(],"RealNameScheme":[)" + Entry("NullRealNameInterface") + R"(],"OtherScheme":[)" +
                                Entry("NullOtherSDKClass") + "]"));
  SDKManager::Init();
  // The second call must do nothing: each adapter appears only once in the journal below and the
  // real-name manager is started once.
  SDKManager::Init();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Init Tourist", "Init ", "Init FakeAD", "Init pay WX", "Init pay VIVO",
                                                 "Init pay Lenovo", "Init FakeLog"}));
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_EQ(realNameStarts, 1);
  EXPECT_EQ(SDKManager::GetLoginService("Tourist").m_SDKName, "Tourist");
  EXPECT_EQ(SDKManager::GetPayService("VIVO").m_SDKName, "VIVO");
  // The lookup by type and the lookup by index return the same object, not a copy.
  EXPECT_EQ(&SDKManager::GetADService<sdktest::FakeAD>(), &SDKManager::GetADService(0));
  EXPECT_EQ(SDKManager::GetRealNameService(0).m_SDKName, "NullRealNameInterface");
  EXPECT_EQ(SDKManager::GetOtherService("NullOtherSDKClass").m_SDKName, "NullOtherSDKClass");
  EXPECT_TRUE(SDKManager::GetHasPayService("WX"));
  // Pay adapters are found by store name, so the class name is unknown here although three FakePay
  // adapters exist.
  EXPECT_FALSE(SDKManager::GetHasPayService("FakePay"));

  // Each row is one failing call with the complete text of its error.
  struct Lookup {
    const char* name;
    std::function<void()> call;
    const char* what;
  };
  // The indexes equal the number of adapters of their kind, the first value out of range: with two
  // logins, 2 fails. The real-name lookup by name is reached through ExtraInit.
  const Lookup lookups[] = {
      {"pay by class name", [] { SDKManager::GetPayService("FakePay"); },
       "GetSDKService PayInterface Exception dont find ->FakePay<-"},
      {"login without a name", [] { SDKManager::GetLoginService("FakeLogin"); },
       "GetSDKService LoginInterface Exception dont find ->FakeLogin<-"},
      {"advert index", [] { SDKManager::GetADService(1); }, "GetADService error index->1 count->1"},
      {"login index", [] { SDKManager::GetLoginService(2); }, "GetLoginService error index->2 count->2"},
      {"pay index", [] { SDKManager::GetPayService(3); }, "GetPayService error index->3 count->3"},
      {"real-name index", [] { SDKManager::GetRealNameService(1); }, "GetRealNameService error index->1 count->1"},
      {"log index", [] { SDKManager::GetLogService(1); }, "GetLogService error index->1 count->1"},
      {"other index", [] { SDKManager::GetOtherService(1); }, "GetOtherService error index->1 count->1"},
      {"real-name by name", [] { SDKManager::ExtraInit(sdk::SDKType::RealName, "X", "t"); },
       "GetSDKService RealNameInterface Exception dont find ->X<-"},
  };
  for (const Lookup& l : lookups) {
    SCOPED_TRACE(l.name);
    // Written out rather than with EXPECT_THROW because the message is checked too. ADD_FAILURE is
    // reached only if the call returned normally.
    try {
      l.call();
      ADD_FAILURE() << "no error";
    } catch (const engine::Exception& e) {
      EXPECT_EQ(std::string(e.what()), l.what);
    }
  }
  // A negative index ends in std::out_of_range, whereas an index past the end gives an
  // engine::Exception with index and count.
  EXPECT_THROW(SDKManager::GetADService(-1), std::out_of_range);
}

TEST_F(SdkRegistryTest, AFailingAdapterInitIsLoggedAndTheOthersStillStart) {
  // Must be in the table before Init, or the whole build would fail with an unknown class instead
  // of one adapter failing to start.
  sdk::SdkAdapterTable::Add<BrokenAD>();
  WriteScheme(Scheme(false, R"("ADScheme":[)" + Entry("BrokenAD") + "," + Entry("FakeAD") + R"(],"LogScheme":[)" +
                                Entry("FakeLog") + "]"));
  SDKManager::Init();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Init FakeAD", "Init FakeLog"}));
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(log.Errors()[0].rfind("Init ADInterface SDK Exception:\n", 0), 0u);
  EXPECT_NE(log.Errors()[0].find("no network"), std::string::npos);
  // The adapter whose Init failed keeps its place and name in the list. The others do not move up,
  // and a lookup can still return it.
  EXPECT_EQ(SDKManager::GetADService(0).m_SDKName, "BrokenAD");
  EXPECT_EQ(realNameStarts, 1);
}

TEST_F(SdkRegistryTest, ExtraInitForAllGoesOnPastAFailingAdapter) {
  // Two named pay adapters, WX set to fail and VIVO; being bridged, the facade adds PublicPayClass
  // after them, which makes three.
  WriteScheme(Scheme(true, R"("PayScheme":[)" + Entry("FakePay", R"({"failExtra":true})") + "," +
                               Entry("FakePay", R"({"store":"VIVO"})") + "]"));
  SDKManager::Init();
  sdk::GoodsList goods{std::make_shared<sdk::LocalizedGoodsInfo>("g1", sdk::GoodsType::NORMAL, 6, "CNY", "Gem"),
                       std::make_shared<sdk::LocalizedGoodsInfo>("g2", sdk::GoodsType::RIGHTS, 0.99f, "CNY", "VIP")};
  std::string text = core::JsonUtils::ToJson(goods).value();
  Journal().clear();
  log.Clear();
  // An absent name means all adapters of the kind. WX throws and is logged with its name, and the
  // two after it each read both goods.
  SDKManager::ExtraInit(sdk::SDKType::Pay, std::nullopt, text);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"ExtraInit VIVO 2", "ExtraInit PublicPayClass 2"}));
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"AllExtraInit Exception WX extra failed"});
  // VIVO holds the list that was just read, and its price text "0.99" was made from the float
  // 0.99f.
  auto info = SDKManager::GetGoodsInfo("VIVO", "g2", std::nullopt);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->localizedPriceString, "0.99");
  EXPECT_EQ(info->goodsType, sdk::GoodsType::RIGHTS);

  // One by name is not guarded.
  EXPECT_THROW(SDKManager::ExtraInit(sdk::SDKType::Pay, "WX", text), std::runtime_error);
  // An empty name is looked up like any other and not found; only an absent one selects all
  // adapters.
  EXPECT_THROW(SDKManager::ExtraInit(sdk::SDKType::Pay, "", text), engine::Exception);
  SDKManager::ExtraInit(static_cast<sdk::SDKType>(9), std::nullopt, text);  // no such kind: nothing
}

TEST_F(SdkRegistryTest, SuccessfulPaymentsAreReportedToAnalytics) {
  WriteScheme(Scheme(false, R"("LogScheme":[)" + Entry("FakeLog") + "]"));
  SDKManager::Init();
  Journal().clear();
  sdk::OnPayInfo ok;
  ok.isSuccess = true;
  ok.orderID = "o1";
  ok.goodsId = "g1";
  ok.price = 6;
  ok.currency = "CNY";
  ok.storeName = sdk::StoreName::WX;
  log.Clear();
  // Raised directly on the callback list: Init has attached the analytics report there, so any
  // source of a payment result triggers it.
  SDKManager::s_payCallBack.Raise(ok);
  // The report gives a quantity of 1 and uses the store's name as the means of payment.
  EXPECT_EQ(Journal(), std::vector<std::string>{"LogPay o1 g1 1 6 CNY WX"});
  EXPECT_TRUE(log.Contains("自动上报支付 success >True<"));
  sdk::OnPayInfo failed = ok;
  failed.isSuccess = false;
  Journal().clear();
  // A failed payment is still noted in the log with its outcome, but the log adapters are not
  // called.
  SDKManager::s_payCallBack.Raise(failed);
  EXPECT_TRUE(Journal().empty());
  EXPECT_TRUE(log.Contains("自动上报支付 success >False<"));
}

TEST_F(SdkRegistryTest, BeforeInitTheListsAreAbsentWithAClearError) {
  try {
    // The missing list is reported before the index is looked at, so even index 0 gives this
    // message and not the one about index and count.
    SDKManager::GetPayService(0);
    ADD_FAILURE();
  } catch (const engine::Exception& e) {
    EXPECT_STREQ(e.what(), "SDKManager PayInterface adapters absent: Init has not built them");
  }
  try {
    SDKManager::Log("e", std::nullopt);
    ADD_FAILURE();
  } catch (const engine::Exception& e) {
    EXPECT_STREQ(e.what(), "SDKManager not init !");
  }
  EXPECT_THROW(SDKManager::LogPay("o", "g", 1, 1, "c", "p"), engine::Exception);
  log.Clear();
  // Unlike the calls above, this one catches the error itself: it logs it and returns null, so
  // callers must be ready for null.
  EXPECT_EQ(SDKManager::GetGoodsInfo("g", std::nullopt), nullptr);
  EXPECT_EQ(log.CountStartingWith("SDKManager GetGoodsInfo Exception: "), 1u);
  // Channel properties work without any scheme.
  EXPECT_EQ(SDKManager::GetProperties("CloseGuide", "false"), "false");
}

TEST_F(SdkRegistryTest, TheShippedSchemeBuildsTheBridgedFacade) {
  std::ifstream shipped(std::filesystem::path(engine::Application::DataPath()) / "Resources" / "Config" /
                        "SDKConfig_Android.json");
  // Stops here if the file is missing; otherwise an empty configuration would be written and the
  // failures below would mislead.
  ASSERT_TRUE(shipped);
  std::stringstream text;
  text << shipped.rdbuf();
  // The shipped file already is a whole configuration with its SDKInfo field, so it is written as
  // it stands and not wrapped by WriteScheme.
  WriteConfig(text.str());
  SDKManager::Init();
  EXPECT_TRUE(SDKManager::s_useNewSDKManager);
  EXPECT_TRUE(log.Errors().empty());
  ASSERT_TRUE(SDKManager::s_payServiceList);
  // One is also what a bridged scheme without pay entries gives in InitScenarios, where the
  // factory slot supplies the only adapter.
  EXPECT_EQ(SDKManager::s_payServiceList->size(), 1u);
}

}  // namespace
