// The adapter model: enumeration texts, records, pay platform entries and the kind bases' defaults.
#include <gtest/gtest.h>

#include "core/json/json_utils.h"
#include "sdk_bridge_fixture.h"

namespace {

using sdk::SDKManager;

// Adds nothing of its own; it gives the tests below a clean SDK state, the log capture and the
// fakes.
class SdkModelTest : public sdktest::SdkBridgeFixture {};

// A plain TEST without the fixture, since converting enumeration values touches no shared state.
TEST(SdkEnumTest, ValueNamesAreTheTextFormBothWays) {
  EXPECT_EQ(sdk::EnumName(sdk::LoginPlatform::m4399), "m4399");
  EXPECT_EQ(sdk::EnumName(sdk::StoreName::m4399), "m4399");
  // The same channel, numbered differently.
  EXPECT_EQ(static_cast<int>(sdk::LoginPlatform::m4399), 8);
  EXPECT_EQ(static_cast<int>(sdk::StoreName::m4399), 14);
  // The two numbers of QK are also the upper bounds of the loops below, so a value numbered beyond
  // them is not covered until its bound is raised.
  EXPECT_EQ(static_cast<int>(sdk::LoginPlatform::QK), 27);
  EXPECT_EQ(static_cast<int>(sdk::StoreName::QK), 33);
  EXPECT_EQ(static_cast<int>(sdk::StoreName::HuaWei3), 28);
  EXPECT_EQ(sdk::ParseEnumName<sdk::ADResult>("Show_Skipped"), sdk::ADResult::Show_Skipped);
  EXPECT_EQ(sdk::ParseEnumName<sdk::GoodsType>("ONCE_ONLY"), sdk::GoodsType::ONCE_ONLY);
  EXPECT_EQ(sdk::ParseEnumName<sdk::LoginPlatform>("weixin"), std::nullopt);  // case-sensitive
  EXPECT_EQ(sdk::ParseEnumName<sdk::StoreName>(""), std::nullopt);
  EXPECT_EQ(sdk::ParseEnumName<sdk::RealNameStatus>("2"), std::nullopt);  // names, not numbers
  // Every number in the range must have a name that leads back to the same value. A gap in the
  // numbering or a name used twice would fail here, and `<< i` tells at which number.
  for (int i = 0; i <= 33; ++i) {
    auto store = static_cast<sdk::StoreName>(i);
    EXPECT_EQ(sdk::ParseEnumName<sdk::StoreName>(sdk::EnumName(store)), store) << i;
  }
  for (int i = 0; i <= 27; ++i) {
    auto p = static_cast<sdk::LoginPlatform>(i);
    EXPECT_EQ(sdk::ParseEnumName<sdk::LoginPlatform>(sdk::EnumName(p)), p) << i;
  }
}

TEST_F(SdkModelTest, PayPlatformEntriesParseNameAndTag) {
  struct Case {
    // Optional, so that a missing text and an empty one are separate rows; both give no entries
    // and one error.
    std::optional<std::string> text;
    std::vector<std::pair<std::string, std::string>> entries;
    std::size_t errors;
  };
  // Entries are split at "|" and then at "@" into name and tag. A missing tag is empty, and parts
  // after a second "@" are dropped, so "a@b@c" gives a and b. A trailing "|" produces one more
  // entry that is empty: it is logged as an error but stays in the list, so callers have to expect
  // entries without a name.
  const Case cases[] = {
      {"WX", {{"WX", ""}}, 0},
      {"WX@a", {{"WX", "a"}}, 0},
      {"@a", {{"", "a"}}, 0},
      {"a@b@c", {{"a", "b"}}, 0},
      {"WX@wx|", {{"WX", "wx"}, {"", ""}}, 1},
      {"WX|VIVO@v|AliPay", {{"WX", ""}, {"VIVO", "v"}, {"AliPay", ""}}, 0},
      {"", {}, 1},
      {std::nullopt, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.value_or("null"));
    log.Clear();
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& p : sdk::PayPlatformInfo::GetAllPayPlatform(c.text))
      got.emplace_back(p.SDKName(), p.payPlatformTag());
    EXPECT_EQ(got, c.entries);
    EXPECT_EQ(log.Errors().size(), c.errors);
  }
  log.Clear();
  // A single entry built from an empty text is still constructed; the problem shows only as a log
  // line.
  sdk::PayPlatformInfo empty(sdk::NullableText(""));
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"PayPlatformInfo init error :"});
}

TEST_F(SdkModelTest, RecordsKeepWhatTheirConstructorsSay) {
  sdk::PayInfo pay("g1", "Gem", "t", sdk::GoodsType::RIGHTS, "o1", 6, "CNY", "u1", "WX");
  EXPECT_EQ(pay.prepay_id, std::nullopt);
  // The result takes over goods id, name, price and goods type from the request, while the store
  // comes from the last argument.
  sdk::OnPayInfo result(pay, true, sdk::StoreName::WX);
  EXPECT_TRUE(result.isSuccess);
  EXPECT_EQ(result.goodsId, "g1");
  EXPECT_EQ(result.goodsName, "Gem");
  EXPECT_EQ(result.price, 6);
  EXPECT_EQ(result.goodsType, sdk::GoodsType::RIGHTS);
  EXPECT_EQ(result.storeName, sdk::StoreName::WX);
  // Order, currency and user are not copied, although `pay` has "o1", "CNY" and "u1". Whoever
  // builds a result this way has to fill them in.
  EXPECT_TRUE(result.orderID.empty() && result.currency.empty() && result.receipt.empty() && result.userID.empty() &&
              result.error.empty());

  struct Price {
    float price;
    const char* text;
  };
  // The price text is the shortest one for a float: 0.99f reads "0.99" without trailing digits,
  // and very small values turn to the form "1E-05".
  for (Price p : {Price{6, "6"}, Price{0.99f, "0.99"}, Price{1e-5f, "1E-05"}, Price{128.5f, "128.5"}}) {
    sdk::LocalizedGoodsInfo goods("g", sdk::GoodsType::NORMAL, p.price, "CNY", "Title");
    EXPECT_EQ(goods.localizedPriceString, p.text);
    EXPECT_EQ(goods.localizedTitle, "Title");
    EXPECT_TRUE(goods.localizedDescription.empty());
  }
  // An untouched record permits play: adult, not at night and with no real-name check needed.
  sdk::RealNameData d;
  EXPECT_TRUE(d.canPlay && d.isAdult && !d.isNight);
  EXPECT_EQ(d.realNameStatus, sdk::RealNameStatus::NotNeed);
  EXPECT_EQ(d.onlineTime, 0);
}

TEST_F(SdkModelTest, KindBasesAnswerWithTheirDefaults) {
  sdk::LoginInterface login;
  EXPECT_EQ(login.GetLoginPlatform(), sdk::LoginPlatform::Tourist);
  EXPECT_EQ(login.GetPlatform(), std::vector<engine::RuntimePlatform>{engine::RuntimePlatform::LinuxPlayer});
  std::vector<sdk::OnLoginInfo> logins;
  SDKManager::s_loginCallBack.Add([&](sdk::OnLoginInfo i) { logins.push_back(i); });
  sdk::OnLoginInfo info;
  // The caller's QQ is overwritten on purpose: LoginCallBack puts in the adapter's own platform,
  // which is Tourist for the base.
  info.loginPlatform = sdk::LoginPlatform::QQ;
  login.LoginCallBack(info);
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].loginPlatform, sdk::LoginPlatform::Tourist);

  sdktest::FakePay wx;
  wx.Init();
  EXPECT_EQ(wx.m_SDKName, "WX");
  // Overrides nothing, so Init shows the base's own store name, "None", as the adapter's name.
  struct BasePay : sdk::PayInterface {};
  BasePay base;
  base.Init();
  EXPECT_EQ(base.m_SDKName, "None");
  EXPECT_EQ(base.GetUserID(), "userID");

  sdk::RealNameInterface realName;
  EXPECT_EQ(realName.GetRealNameType(), sdk::RealNameStatus::NotNeed);
  EXPECT_TRUE(realName.IsAdult());
  EXPECT_EQ(realName.GetTodayOnlineTime(), -1);
  realName.CheckPayLimit(600);  // no handler: nothing
  std::vector<std::pair<bool, int>> limits;
  // The base reports no limit and passes the amount through unchanged, hence {false, 600}. The
  // call made before this handler was added leaves no trace, so only one pair is expected.
  SDKManager::s_payLimitCallBack.Add([&](bool l, int a) { limits.emplace_back(l, a); });
  realName.CheckPayLimit(600);
  EXPECT_EQ(limits, (std::vector<std::pair<bool, int>>{{false, 600}}));
  int logouts = 0;
  SDKManager::s_RealNameLogoutCallBack.Add([&] { ++logouts; });
  realName.RealNameLogoutCallBack();
  EXPECT_EQ(logouts, 1);

  sdk::ADInterface ad;
  EXPECT_TRUE(ad.IsLoaded(sdk::ADType::Video, std::nullopt));
  EXPECT_EQ(sdk::NullSDKInterface().tips, "this is Null SDK interface");
}

TEST_F(SdkModelTest, TheGoodsListIsReadFromTheReflectionMappersText) {
  sdktest::FakePay pay;
  // Init gives the adapter its name "WX", which the journal lines at the end of this test contain.
  pay.Init();
  // "g1" appears twice with different types and titles to show which one a lookup returns. Reading
  // the list does not remove duplicates, so its size stays 3.
  sdk::GoodsList goods{std::make_shared<sdk::LocalizedGoodsInfo>("g1", sdk::GoodsType::NORMAL, 6, "CNY", "First"),
                       std::make_shared<sdk::LocalizedGoodsInfo>("g1", sdk::GoodsType::RIGHTS, 7, "CNY", "Second"),
                       std::make_shared<sdk::LocalizedGoodsInfo>("g2", sdk::GoodsType::ONCE_ONLY, 1, "CNY", "Third")};
  pay.ExtraInit(core::JsonUtils::ToJson(goods).value());
  ASSERT_EQ(pay.GetAllGoodsInfo().size(), 3u);
  EXPECT_EQ(pay.GetGoodsInfo("g1")->localizedTitle, "First");  // the first of two
  EXPECT_EQ(pay.GetGoodType("g2"), sdk::GoodsType::ONCE_ONLY);
  EXPECT_EQ(pay.GetGoodsInfo("nope"), nullptr);
  log.Clear();
  // An unknown id falls back to NORMAL and logs an error with the list's size. NORMAL alone
  // therefore does not prove that the goods exist; GetGoodsInfo, which returns null, does tell.
  EXPECT_EQ(pay.GetGoodType("nope"), sdk::GoodsType::NORMAL);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{" pay productDefinitions goodID is not foundid: nope count: 3"});

  // An empty text keeps the list and still runs the second hook.
  sdktest::Journal().clear();
  // An empty and an absent text are treated alike, and each call journals the three goods kept
  // from before.
  pay.ExtraInit(std::string());
  pay.ExtraInit(std::nullopt);
  EXPECT_EQ(pay.GetAllGoodsInfo().size(), 3u);
  EXPECT_EQ(sdktest::Journal(), (std::vector<std::string>{"ExtraInit WX 3", "ExtraInit WX 3"}));

  // An unreadable text leaves an empty list (never none), logged.
  log.Clear();
  // The text breaks off in the middle of an object. The old goods are not kept in this case, the
  // error does not reach the caller, and the journal still gets its line, now with a count of 0.
  pay.ExtraInit(std::string("[{\"goodsID\":"));
  EXPECT_TRUE(pay.GetAllGoodsInfo().empty());
  EXPECT_EQ(pay.GetGoodsInfo("g1"), nullptr);
  EXPECT_FALSE(log.Errors().empty());
  EXPECT_EQ(sdktest::Journal().back(), "ExtraInit WX 0");
}

}  // namespace
