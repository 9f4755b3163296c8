// The server-driven shop against the fake game server: pushed tables decoded, parsed on first request and
// replaced by a newer table; a table with an undecodable row (or beyond the bounds) refused whole; shop
// infos stored and announced; purchases sent and their replies handed on; the records' defaults and the
// sale time ranges.

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "engine/base/date_time.h"
#include "fake_pay_catalogue.h"
#include "online/general_game_shop_controller.h"
#include "online_service_fixture.h"

namespace shoptest {

// A row class the game would define for one of its shop tables.
struct CoinShopRow {
  std::string id;
  std::int32_t price = 0;
  online::GoodsBuyTimeLimitType limit = online::GoodsBuyTimeLimitType::Forever;
  // Row JSON is mapped through this description, so the member names must match the keys that Row
  // writes. The class name, without its namespace, is also the table name used in the pushes.
  BOOST_DESCRIBE_CLASS(CoinShopRow, (), (id, price, limit), (), ())
};

}  // namespace shoptest

namespace {

using namespace std::chrono_literals;
using fakepay::Base64;
using online::GeneralGameShopController;
using shoptest::CoinShopRow;

// Connects the shop controller to the fake server and records its three events in the members
// below. Tests push a message or call Buy, then step frames until those records or the table rows
// show the outcome.
class ShopTest : public testing_support::OnlineServiceFixture {
 protected:
  // The controller's state is static, so it is reset before Init to keep an earlier test's tables
  // and infos out. The listeners are added after that reset.
  ShopTest() {
    GeneralGameShopController::ResetForTests();
    GeneralGameShopController::Init();
    GeneralGameShopController::OnGeneralShopTableDataUpdate.Add([this] { ++completes; });
    GeneralGameShopController::OnGeneralShopInfoUpdate.Add(
        [this](const online::GameShopInfoData& info) { infos.push_back(info.shopType); });
    // Stored as goods and code together, for example "g1:0", so a wait can tell one reply from
    // another.
    GeneralGameShopController::OnPlayerBuyGoodsResult.Add(
        [this](const online::GeneralShopBuyGoods2Client& r) { buys.push_back(r.goodsID + ":" + std::to_string(r.code)); });
  }
  // The listeners capture this while the controller outlives the fixture, so the reset happens
  // here, before the members they write to are destroyed.
  ~ShopTest() override { GeneralGameShopController::ResetForTests(); }

  // Builds one row as the server sends it: JSON text wrapped in Base64. Row("gold-2", 250) encodes
  // {"id":"gold-2","price":250,"limit":"Forever"}. The values are inserted unescaped, so an id
  // must not contain quotes or backslashes.
  static std::string Row(const std::string& id, int price, const std::string& limit = "Forever") {
    return Base64(R"({"id":")" + id + R"(","price":)" + std::to_string(price) + R"(,"limit":")" + limit + "\"}");
  }
  // Requests the table and flattens it to "id=price" strings. A table that was never sent gives an
  // empty list, the same as one without rows. Each call is a real request, so polling it in a wait
  // also triggers the parse of a newly arrived table.
  static std::vector<std::string> Ids() {
    auto rows = GeneralGameShopController::GetShopTableData<CoinShopRow>();
    std::vector<std::string> out;
    if (rows)
      for (const auto& r : *rows) out.push_back(r.id + "=" + std::to_string(r.price));
    return out;
  }
  // Builds a shop info with a single goods entry. It leaves out timeLimitInfo and alreadyBuyTimes
  // on purpose, so that the test can check what absent fields become.
  static boost::json::object Info(const std::string& shopType, const std::string& goodID, double nowPrice) {
    return boost::json::parse(R"({"shopType":")" + shopType + R"(","shopGoodsInfoDetails":[{"canBuy":false,)" +
                              R"("goodsCanBuyStateCode":3,"goodID":")" + goodID + R"(","price":10,"nowPrice":)" +
                              std::to_string(nowPrice) +
                              R"(,"goodNum":5,"payCoinType":"Gold","discountInfo":{"isDiscount":true,)" +
                              R"("discountPercentage":0.8},"numOfTimeLimitInfo":{"buyTimesLimit":3}}]})")
        .as_object();
  }

  int completes = 0;
  std::vector<std::string> infos;
  std::vector<std::string> buys;
};

TEST_F(ShopTest, PushedTablesAreParsedOnRequestAndReplacedByANewerOne) {
  ASSERT_TRUE(Connect());
  EXPECT_EQ(GeneralGameShopController::GetShopTableData<CoinShopRow>(), nullptr);  // none sent yet
  server.Push(fakepay::ShopTable("CoinShopRow", {Row("gold-1", 100, "TimeRange"), Row("gold-2", 250)}));
  // The table is pushed ahead of the completion message on the same connection, so once the
  // completion is counted the table has been handled.
  ASSERT_TRUE(PushUntil(fakepay::ShopTableComplete(), [&] { return completes == 1; }));
  EXPECT_EQ(Ids(), (std::vector<std::string>{"gold-1=100", "gold-2=250"}));
  auto first = GeneralGameShopController::GetShopTableData<CoinShopRow>();
  EXPECT_EQ((*first)[0].limit, online::GoodsBuyTimeLimitType::TimeRange);
  // Compares the pointers, not the rows: a second request must return the same parsed object.
  EXPECT_EQ(GeneralGameShopController::GetShopTableData<CoinShopRow>(), first);  // parsed once

  // No completion message follows this table; the newer rows take effect on the next request.
  ASSERT_TRUE(PushUntil(fakepay::ShopTable("CoinShopRow", {Row("gold-3", 999)}) ,
                        [&] { return Ids() == std::vector<std::string>{"gold-3=999"}; }));
  EXPECT_EQ((*first).size(), 2u);  // a caller's earlier rows stay valid
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ShopTest, ATableWithAnUndecodableRowIsRefusedWhole) {
  ASSERT_TRUE(Connect());
  // A good table goes in first, so that each refusal below can be shown to leave its rows in
  // place.
  ASSERT_TRUE(PushUntil(fakepay::ShopTable("CoinShopRow", {Row("kept", 1)}), [] { return !Ids().empty(); }));
  // Lowered so that small inputs exceed them: four rows against 3, and a row of 409 bytes (400
  // letters plus 9 of JSON) against 256.
  GeneralGameShopController::maxTableRows = 3;
  GeneralGameShopController::maxRowBytes = 256;
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    const char* why;
  };
  // Row numbers in the messages count from 0. In the first case row 0 is valid, yet the whole
  // table is refused because of row 1. In the second, the byte C3 must be followed by a
  // continuation byte, and 28 is not one.
  const Case cases[] = {
      {"bad Base64", {Row("new", 2), "not*base64!"}, "row 1 is not Base64"},
      {"not UTF-8", {Base64("{\"id\":\"\xC3\x28\"}")}, "row 0 is not UTF-8 text"},
      {"too many rows", {Row("a", 1), Row("b", 1), Row("c", 1), Row("d", 1)}, "4 rows, more than 3"},
      {"a row too long", {Base64("{\"id\":\"" + std::string(400, 'x') + "\"}")}, "row 0 is longer than 256 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The wait below ends on any error, so one left from the previous case would end it too early.
    log.Clear();
    // The condition never requests the table, so the refusal must be logged on arrival and not at
    // the first read.
    ASSERT_TRUE(PushUntil(fakepay::ShopTable("CoinShopRow", c.rows), [&] { return !log.Errors().empty(); }));
    EXPECT_TRUE(log.Contains(std::string("GeneralShopTableData2Client CoinShopRow refused: ") + c.why));
    EXPECT_EQ(Ids(), std::vector<std::string>{"kept=1"});
  }
  // A row that decodes but does not map onto the row class is left out and logged.
  log.Clear();
  // Mapping happens when Ids requests the rows, after the table has been accepted. So x replaces
  // kept even though its neighbour is dropped.
  ASSERT_TRUE(PushUntil(fakepay::ShopTable("CoinShopRow", {Row("x", 3), Base64(R"({"price":"lots"})")}),
                        [] { return Ids() == std::vector<std::string>{"x=3"}; }));
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(ShopTest, ShopInfosAreStoredAndAnnounced) {
  ASSERT_TRUE(Connect());
  // Waiting after each push fixes the order of the announcements, which the list below compares.
  ASSERT_TRUE(PushUntil(fakepay::ShopInfo(Info("Coin", "g1", 7.9)), [&] { return infos.size() == 1; }));
  ASSERT_TRUE(PushUntil(fakepay::ShopInfo(Info("Gem", "g2", -1)), [&] { return infos.size() == 2; }));
  ASSERT_TRUE(PushUntil(fakepay::ShopInfo(Info("Coin", "g3", 2)), [&] { return infos.size() == 3; }));
  EXPECT_EQ(infos, (std::vector<std::string>{"Coin", "Gem", "Coin"}));
  const online::GameShopInfoData* coin = GeneralGameShopController::GetShopInfo("Coin");
  ASSERT_NE(coin, nullptr);
  // Infos are kept per shop type and replaced whole, not merged, so g1 disappears with the first
  // Coin info.
  EXPECT_EQ(coin->GetGoodsInfo("g1"), nullptr);  // replaced by the later info
  const online::ShopGoodsInfoDetails* g3 = coin->GetGoodsInfo("g3");
  ASSERT_NE(g3, nullptr);
  EXPECT_FALSE(g3->canBuy);
  EXPECT_EQ(g3->goodsCanBuyStateCode, 3);
  EXPECT_EQ(g3->GetNowPriceInt(), 2);
  ASSERT_TRUE(g3->discountInfo.has_value());
  EXPECT_FLOAT_EQ(g3->discountInfo->discountPercentage, 0.8f);
  ASSERT_TRUE(g3->numOfTimeLimitInfo.has_value());
  EXPECT_EQ(g3->numOfTimeLimitInfo->buyTimesLimit, 3);
  // The pushed JSON has no alreadyBuyTimes, so the default of 0 remains.
  EXPECT_EQ(g3->numOfTimeLimitInfo->alreadyBuyTimes, 0);
  EXPECT_FALSE(g3->timeLimitInfo.has_value());
  EXPECT_EQ(GeneralGameShopController::GetShopInfo("Gem")->GetGoodsInfo("g2")->GetNowPriceInt(), -1);
  EXPECT_EQ(GeneralGameShopController::GetShopInfo("Nope"), nullptr);
}

TEST_F(ShopTest, PurchasesAreSentAndTheirRepliesHandedOn) {
  // Atomic because the test changes it while the server's handler, which holds a reference to it,
  // may be reading it.
  std::atomic<int> code{0};
  Answers({[&](const fakeserver::Request& r) {
    // Only the successful answer carries a shop info, which is why the first purchase waits for
    // both a reply and an info.
    return fakepay::AnswerShopBuy(r, code, code == 0 ? std::optional(Info("Coin", "g1", 1)) : std::nullopt);
  }});
  ASSERT_TRUE(Connect());
  GeneralGameShopController::Buy("Coin", "g1", 2);
  ASSERT_TRUE(FramesUntil([&] { return buys.size() == 1 && infos.size() == 1; }));
  auto sent = fakepay::ContentOf(RequestsOf("GeneralShopBuyGoods2Server").at(0));
  // Compares the whole object, so an extra or missing field fails as well as a wrong value.
  EXPECT_EQ(sent, boost::json::parse(R"({"shopType":"Coin","goodsID":"g1","buyNum":2})").as_object());
  EXPECT_TRUE(log.Errors().empty());  // code 0 logs nothing
  for (int c : {30100, 30104}) {
    code = c;
    log.Clear();
    GeneralGameShopController::Buy("Coin", "g2", 1);
    // The code is part of the string, so the reply to the previous purchase of g2 cannot satisfy
    // this wait.
    ASSERT_TRUE(FramesUntil([&] { return buys.back() == "g2:" + std::to_string(c); }));
    EXPECT_TRUE(log.Contains("Coin商店购买失败! GoodID:g2 code:" + std::to_string(c)));
  }
  EXPECT_EQ(infos.size(), 1u);  // a reply changes no stored info
}

TEST_F(ShopTest, WhatTheServerSendsIsCheckedAndASecondInitSubscribesNothingTwice) {
  // The constructor has already called Init, so this is the second call.
  GeneralGameShopController::Init();
  ASSERT_TRUE(Connect());
  server.Push(R"({"Content":"{}","MT":"NoSuchShop2Client"})");
  // A known message type whose shopInfo is a number where an object is expected; the push after it
  // has content that is not JSON at all.
  server.Push(R"({"Content":"{\"shopInfo\":7}","MT":"UpdateGeneralShopInfo2Client"})");
  server.Push(R"({"Content":"not json","MT":"GeneralShopTableData2Client"})");
  // Sent last on the same connection: its arrival shows that the bad messages were handled and did
  // not stop later ones.
  ASSERT_TRUE(PushUntil(fakepay::ShopTableComplete(), [&] { return completes > 0; }));
  Frames(3);
  // A doubled subscription would give 2. The wait above accepts any count over 0, and the extra
  // frames leave room for a late second call.
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(infos.empty());
  EXPECT_TRUE(log.Contains("No MessgaeType :NoSuchShop2Client"));
  EXPECT_EQ(GeneralGameShopController::GetShopTableData<CoinShopRow>(), nullptr);
}

TEST(ShopRecords, DefaultsAndTimeRanges) {
  online::ShopGoodsInfoDetails goods;
  EXPECT_TRUE(goods.canBuy);
  EXPECT_EQ(goods.GetNowPriceInt(), -1);
  EXPECT_FLOAT_EQ(online::GoodsDiscountInfo{}.discountPercentage, 1.0f);
  EXPECT_EQ(online::GoodsBuyNumOfTimeLimitInfo{}.buyTimesLimit, -1);
  goods.nowPrice = -2.7f;
  // Truncation gives -2, where rounding down would give -3.
  EXPECT_EQ(goods.GetNowPriceInt(), -2);  // toward zero

  testing_support::LogCapture log;
  const std::int64_t start = engine::TicksFromDate(2024, 1, 2, 3, 4, 5);
  const std::int64_t end = engine::TicksFromDate(2024, 12, 31, 23, 59, 59);
  struct Case {
    const char* range;
    bool startParsed, endParsed;
  };
  // A range is two times joined by "=". Without the separator both ends fail, even if the text is
  // a valid time. Month 13 spoils only the end, but a bad start such as "2024-1-2" also leaves the
  // end unparsed, although its text is valid.
  const Case cases[] = {
      {"2024-01-02 03:04:05=2024-12-31 23:59:59", true, true},
      {"2024-01-02 03:04:05", false, false},
      {"2024-01-02 03:04:05=2024-13-01 00:00:00", true, false},
      {"2024-1-2 03:04:05=2024-12-31 23:59:59", false, false},
      {"=", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    log.Clear();
    online::GoodsBuyTimeLimitInfo limit;
    limit.timeRange = c.range;
    // An end that fails to parse becomes the current local time. The clock is read before and
    // after the call, so the result can be checked against that interval.
    const std::int64_t before = engine::LocalNowTicks();
    // Starting from 0 means an output left unwritten fails the check, since 0 is neither the
    // expected date nor the current time.
    std::int64_t s = 0, e = 0;
    limit.GetTimeRange(s, e);
    const std::int64_t after = engine::LocalNowTicks();
    auto isNow = [&](std::int64_t t) { return t >= before && t <= after; };
    EXPECT_TRUE(c.startParsed ? s == start : isNow(s));
    EXPECT_TRUE(c.endParsed ? e == end : isNow(e));
    // The log must quote the full range exactly when at least one end failed, and stay silent when
    // both parsed.
    EXPECT_EQ(log.Contains(std::string("转换时间格式失败：") + c.range), !(c.startParsed && c.endParsed));
  }
}

}  // namespace
