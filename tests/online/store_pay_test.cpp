// Store payment end to end against the fake game server and the fake Java SDK side: the purchase's local
// outcomes, the pay amount, the bridged generic adapter from pre-pay order to native pay, verification
// and store confirmation, the verification table, pending orders and queued verifications across a
// restart, and the channel pay adapters' own paths.

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "fake_pay_catalogue.h"
#include "online/pay_re_send.h"
#include "online/payment_verification.h"
#include "online/store_pay_controller.h"
#include "platform/android_stand_in.h"
#include "sdk/channel_pay_adapters.h"
#include "services_fixture.h"

namespace {

using online::PayResult;
using online::StorePayController;
using sdk::StoreName;
using servicestest::Entry;

class StorePayTest : public servicestest::ServicesFixture {
 protected:
  StorePayTest() { ResetPay(); }
  // The server goes first because its handler captures this and reads pay. It is inherited, so
  // without the reset it would outlive pay, which is destroyed with this class before any base
  // member. The platform is put back to Linux last, after the SDK managers and the Java side are
  // gone.
  ~StorePayTest() override {
    server.reset();
    ResetPay();
    sdk::SDKManager::ResetForTests();
    sdk::SDKManagerNew::ResetForTests();
    android.reset();
    engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
  }
  // Clears the pay state held in memory and leaves the saved records alone, which is why the
  // restart test can call it halfway through to play a process that has just started.
  static void ResetPay() {
    StorePayController::ResetForTests();
    online::PaymentVerificationManager::ResetForTests();
    online::NetworkVerificationImplement::ResetForTests();
    online::PayReSend::ResetForTests();
    sdk::PayServerLink::ResetForTests();
  }

  // The Java side answering as `java` says, the facade built from `pay` (a JSON array), bridged or not.
  void StartPaySdk(platform::SdkScenario java, const std::string& pay = "[]", bool bridged = true) {
    platform::AndroidScenario scenario;
    scenario.sdk = std::move(java);
    android = std::make_unique<platform::AndroidStandIn>(std::move(scenario));
    // With the defaults this gives UseNewSDKManager true, one AccountLogin login entry and an
    // empty PayScheme. No named pay adapter is configured then, and purchases go through the
    // bridged generic one.
    const std::string scheme = std::string(R"({"SchemeName":"pay","UseNewSDKManager":)") + (bridged ? "true" : "false") +
                               R"(,"LoginScheme":[)" + Entry("AccountLoginSDKClass", R"({"m_SDKName":"AccountLogin"})") +
                               R"(],"PayScheme":)" + pay + "}";
    core::FieldMap fields;
    fields["SDKInfo"] = core::SingleField(scheme);
    WriteConfig("SDKConfig_Android", fields);
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);  // the native layer is there
    sdk::SDKManager::Init();
  }
  // Stores are written as name@tag and joined by a bar, so "WX@wx|VIVO@v" offers two pay
  // platforms. WX alone is listed for pre-pay and for sending again, whatever the stores argument
  // says.
  static platform::SdkScenario Java(const std::string& stores = "WX@wx") {
    platform::SdkScenario s;
    s.properties["Channel"]["StoreName"] = stores;
    s.prepay = {"WX"};
    s.resend_pay = {"WX"};
    return s;
  }
  // The server: pay answers first, then the login catalogue.
  void PayServerUp() {
    server = std::make_unique<fakeserver::FakeGameServer>();
    // The login answers are copied into the handler when the server starts, while pay is reached
    // through this. A later SetBuy or SetPrePay therefore changes the replies of a running server.
    // A request that neither part knows gets an empty reply list.
    server->SetHandler([this, login = login](const fakeserver::Request& r) -> fakeserver::Replies {
      if (auto a = pay.Answer(r)) return *a;
      return fakeserver::AnswerLogin(r, login).value_or(fakeserver::Replies{});
    });
    // The service, the address, the message controller and the load hooks all come before Connect,
    // so that whatever they set up is in place when the first state change or message arrives.
    online::NetworkManager::Init<online::JsonNetworkService, online::SocketService>(online::ProtocolType::Tcp);
    online::NetworkManager::SetServer("127.0.0.1", server->TcpPort());
    online::JsonMessageProcessingController::Init();
    engine::RunLoadHooks(engine::LoadStage::AfterFirstScene);
    online::NetworkManager::Connect();
    // Both ends are checked, because a TCP client can count itself connected while the server has
    // yet to accept.
    ASSERT_TRUE(FramesUntil([&] { return online::NetworkManager::IsConnect() && server->ConnectionCount() > 0; }));
  }
  void Goods() {
    // One item at 6.0 CNY, which PayAmount turns into 600 cents. Tests that expect a purchase to
    // get past the goods check call this first.
    StorePayController::Init({std::make_shared<sdk::LocalizedGoodsInfo>("gem", sdk::GoodsType::RIGHTS, 6.0f, "CNY", "Gems")});
  }
  void ListenResults() {
    // Every outcome is appended, not just the last one kept, so the tests can also prove that a
    // purchase was reported once.
    StorePayController::OnPayCallBack.Add([this](const PayResult& r) { results.push_back(r); });
  }
  // The native requests of that function name.
  std::vector<boost::json::object> Native(const std::string& function) const {
    // The list holds everything since StartPaySdk and is not emptied by log.Clear or by an earlier
    // check. Tests that need the requests of one step compare the size before and after it.
    std::vector<boost::json::object> out;
    for (std::string text : android->Sdk().Requests()) {
      // The bridge writes an absent member as the bare word undefined.
      for (std::size_t at; (at = text.find(":undefined")) != std::string::npos;) text.replace(at, 10, ":null");
      // Parsing with an error code does not throw, so text that is not JSON is simply skipped.
      boost::system::error_code ec;
      auto parsed = boost::json::parse(text, ec);
      if (ec || !parsed.is_object()) continue;  // the direct questions' arguments
      auto& v = parsed.as_object();
      if (v.contains("FunctionName") && v["FunctionName"] == function.c_str()) out.push_back(v);
    }
    return out;
  }
  // The Java side's pay answer.
  static void SdkPaid(bool ok, const std::string& receipt, const std::string& store = "WX",
                      const std::string& goods = "gem") {
    // Builds the flat text map the bridge would deliver and hands it over directly, with no frame
    // in between. What the callback does at once can be checked on the next line, while a server
    // verification still needs frames.
    sdk::TextMap m;
    m.insert_or_assign("ModuleName", "Pay");
    m.insert_or_assign("FunctionName", "OnPay");
    m.insert_or_assign("IsSuccess", ok ? "True" : "False");
    m.insert_or_assign("Payment", store);
    m.insert_or_assign("GoodsID", goods);
    // The same text serves as order id and as receipt, so a test that passes the server's order
    // number matches the stored order by either field.
    m.insert_or_assign("OrderID", receipt);
    m.insert_or_assign("Currency", "CNY");
    m.insert_or_assign("GoodsName", "Gems");
    m.insert_or_assign("Receipt", receipt);
    m.insert_or_assign("Price", "6");
    m.insert_or_assign("GoodsType", "NORMAL");
    m.insert_or_assign("Error", ok ? "" : "cancelled");
    sdk::SDKManagerNew::OnSDKCallBack(m);
  }
  // Starts a purchase of "gem" on the Android path and waits for its native pay request.
  void BuyGemUntilNativePay() {
    // Pay only starts the purchase: the native request follows once the server's pre-pay reply has
    // come in, hence the frames. As Native counts from the start of the test, this wait is useful
    // for a test's first purchase only; after that it would return at once.
    StorePayController::Pay("gem");
    const bool paid = FramesUntil([&] { return !Native("OnPay").empty(); });
    // The log is printed before the assertion, because the assertion leaves the function and the
    // reason for the missing request would be lost.
    if (!paid)
      for (const auto& l : log.Lines()) std::cerr << "LOG " << l.text << "\n";
    ASSERT_TRUE(paid);
  }

  std::vector<fakeserver::Request> RequestsOfPrePay() const { return fakeserver::RequestsOf(*server, "PrePay2Service"); }
  std::size_t RequestsOf(std::string_view mt) const { return fakeserver::RequestsOf(*server, mt).size(); }

  // Scripts the server's side of a purchase: SetPrePay shapes the reply to the order, SetBuy the
  // reply to the receipt verification.
  fakepay::PayServer pay;
  std::vector<PayResult> results;
  std::unique_ptr<platform::AndroidStandIn> android;
};

TEST_F(StorePayTest, LocalOutcomesAreReportedAndNothingReachesTheStore) {
  sdk::SDKManager::Slots().real_name_manager_start = nullptr;  // as shipped: no real-name manager
  // Two platforms, so that a choice is needed and the outcomes around choosing can be reached.
  StartPaySdk(Java("WX@wx|VIVO@v"));
  PayServerUp();
  ListenResults();
  StorePayController::Pay("gem");  // before any login
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].code, 20206);
  EXPECT_EQ(results[0].error, "No login!");
  LoginAccount();
  StorePayController::Pay("gem");  // goods the store does not know
  EXPECT_EQ(results.back().code, PayResult::NoGoodsInfo);
  // The adapters know the goods, but the game never handed its list over (so nothing picks a platform).
  auto gem = std::make_shared<sdk::LocalizedGoodsInfo>("gem", sdk::GoodsType::RIGHTS, 6.0f, "CNY", "Gems");
  // Gives the goods to the pay adapters as JSON and leaves StorePayController without its own
  // list. The purchase then gets past the goods check and stops at the choice of platform.
  sdk::SDKManager::ExtraInit(sdk::SDKType::Pay, std::nullopt,
                             core::JsonUtils::ToJson(std::vector<std::shared_ptr<sdk::LocalizedGoodsInfo>>{gem}));
  StorePayController::Pay("gem");  // two platforms, no callbacks
  EXPECT_EQ(results.back().code, PayResult::PayPlatformCallBackNull);
  EXPECT_TRUE(log.Contains("为了不卡住流程， 暂时默认调用第一个支付方式"));
  std::vector<std::string> offered;
  // With a listener the choice is handed to the game, so the Pay below reports no result of its
  // own and only fills offered.
  StorePayController::NeedSelectPayPlatformCallBack.Add(
      [&](const sdk::LocalizedGoodsInfo& g, const std::vector<sdk::PayPlatformInfo>& list) {
        offered.push_back(g.goodsID + ":" + std::to_string(list.size()));
      });
  StorePayController::Pay("gem");
  EXPECT_EQ(offered, std::vector<std::string>{"gem:2"});
  // A null platform stands for a player who closed the choice without picking one.
  StorePayController::OnOnSelectPayPlatform(gem, nullptr);
  EXPECT_EQ(results.back().code, PayResult::NoSelectPayPlatform);
  // The player's choice, and nothing answers the spending check: a failure, not a wait for ever.
  const sdk::PayPlatformInfo wx("WX", "wx");
  StorePayController::OnOnSelectPayPlatform(gem, &wx);
  EXPECT_EQ(results.back().code, PayResult::NoPayLimitCheck);
  // The list is present but empty, so the purchase ends before any choice is offered.
  sdk::SDKManager::allPayPlatformInfos = std::vector<sdk::PayPlatformInfo>{};
  StorePayController::Pay("gem");
  EXPECT_EQ(results.back().code, PayResult::NoPayPlatform);
  // Six results from seven steps: no login, unknown goods, no callback, no selection, no limit
  // check and no platform. The Pay that offered two platforms adds none, since it was waiting for
  // the player.
  EXPECT_EQ(results.size(), 6u);
  // None of the outcomes above may have gone as far as the Java side or an order on the server.
  EXPECT_TRUE(Native("OnPay").empty());
  EXPECT_TRUE(RequestsOfPrePay().empty());
}

TEST_F(StorePayTest, SpendingLimitsRefuseAndALateAnswerPaysNothing) {
  sdk::SDKManager::Slots().real_name_manager_start = nullptr;  // the check is stood in below
  StartPaySdk(Java());
  PayServerUp();
  ListenResults();
  Goods();
  LoginAccount();
  // The minors' check stood in: it answers what the test says.
  online::PayLimitType answer = online::PayLimitType::ChildLimit;
  std::vector<int> asked;
  core::TypeEventHandle<online::CheckPayLimitEvent> h;
  // The verdict is dispatched from inside the question. The purchase is therefore settled before
  // Pay returns, and the results can be read without running frames.
  h.Add([&](const online::CheckPayLimitEvent& e, core::EventArgs) {
    asked.push_back(e.payAmount);
    online::CheckPayLimitResultEvent::Dispatch(e.payAmount, answer);
  });
  core::GlobalEvent::AddTypeEvent(h);
  StorePayController::Pay("gem");
  EXPECT_EQ(results.back().code, PayResult::ChildLimit);
  EXPECT_EQ(results.back().error, "今日消费已超出未成年限制");
  answer = online::PayLimitType::NoRealName;
  StorePayController::Pay("gem");
  EXPECT_EQ(results.back().code, PayResult::NoRealName);
  // The check is asked in cents, once for each purchase: 6.0 becomes 600 both times.
  EXPECT_EQ(asked, (std::vector<int>{600, 600}));
  // An answer nobody asked for (a late SDK answer) pays nothing.
  online::CheckPayLimitResultEvent::Dispatch(600, online::PayLimitType::None);
  // A few frames give a wrongly started pre-pay request time to reach the server before its
  // absence is checked.
  Frames(5);
  EXPECT_TRUE(RequestsOfPrePay().empty());
  EXPECT_TRUE(log.Contains("no purchase waits for this answer"));
}

TEST(StorePayAmount, CentsAreTruncatedInSinglePrecision) {
  EXPECT_EQ(StorePayController::PayAmount(6.0f), 600);
  // 4.99f is stored slightly below 4.99, so times 100 it is about 498.99997, and cutting the
  // fraction leaves 498 and not 499. 6.0f and 0.0f are exact and lose nothing. Rounding here would
  // change the amount sent to the spending check.
  EXPECT_EQ(StorePayController::PayAmount(4.99f), 498);
  EXPECT_EQ(StorePayController::PayAmount(0.0f), 0);
}

TEST_F(StorePayTest, ABridgedPurchaseRunsFromPrePayToStoreConfirmation) {
  StartPaySdk(Java());
  PayServerUp();
  ListenResults();
  Goods();
  LoginAccount("player", "secret");
  // Something has to answer the spending check before a purchase can go on; unanswered, it ends as
  // NoPayLimitCheck, as the local outcomes test shows.
  online::RealNameManager::GetInstance().Init();
  Goods();  // a second Init subscribes nothing twice
  engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  BuyGemUntilNativePay();
  const auto prepay = RequestsOfPrePay();
  ASSERT_EQ(prepay.size(), 1u);
  EXPECT_EQ(fakepay::ContentOf(prepay[0])["storeName"], "WX");  // enumerations travel by name
  const auto natives = Native("OnPay");
  ASSERT_EQ(natives.size(), 1u);
  // The order number comes from the server's pre-pay reply, which shows that the native pay waited
  // for it.
  EXPECT_EQ(natives[0].at("OrderID"), "mch-1");
  EXPECT_EQ(natives[0].at("GoodsID"), "gem");
  EXPECT_EQ(natives[0].at("Currency"), "CNY");
  // The order is already stored while the Java side has not answered, so a payment made just
  // before the game dies can still be verified later.
  ASSERT_EQ(online::PayReSend::Instance().Data().payInfos.size(), 1u);  // kept until confirmed
  EXPECT_EQ(online::PayReSend::Instance().Data().payInfos[0].receipt, "mch-1");
  EXPECT_FLOAT_EQ(online::PayReSend::Instance().Data().payInfos[0].price, 6.0f);

  // From here the receipt goes to the server, and its reply brings the player's result, the store
  // confirmation and the removal of the stored order.
  SdkPaid(true, "mch-1");
  ASSERT_TRUE(FramesUntil([&] { return !results.empty(); }));
  EXPECT_EQ(results[0].code, 0);
  EXPECT_EQ(results[0].storeName, StoreName::WX);
  EXPECT_EQ(results.size(), 1u);
  // ClearPurchase tells the store that the goods were delivered. It has to name the store and the
  // receipt it belongs to.
  const auto confirms = Native("ClearPurchase");
  ASSERT_EQ(confirms.size(), 1u);
  EXPECT_EQ(confirms[0].at("SDKName"), "WX");
  EXPECT_EQ(confirms[0].at("Receipt"), "mch-1");
  EXPECT_TRUE(online::PayReSend::Instance().Data().payInfos.empty());
  // The answered verification has to leave the resend queue too, or it would be sent again.
  EXPECT_TRUE(online::ResendMessageManager::Messages().empty());
  // The 5 s time-out was cancelled by the outcome.
  Frames(200, 0.05f);
  EXPECT_EQ(results.size(), 1u);
  EXPECT_FALSE(log.Contains("mch-1"));  // receipts never reach the log
  EXPECT_FALSE(log.Contains("secret"));
}

TEST_F(StorePayTest, TheVerificationTable) {
  struct Case {
    int code;
    bool repeat;
    // Whether the store is told to consume the purchase. This is separate from success: a receipt
    // the server has dealt with before is confirmed although the player sees an error code.
    bool confirmed;
  };
  // 20205 appears twice, because there the repeatReceipt flag decides: without it the purchase
  // stays unconfirmed, with it the store is told to clear it. 20203 is confirmed without the flag,
  // and 20202 is not confirmed.
  const Case cases[] = {{0, false, true}, {20203, false, true}, {20205, false, false}, {20205, true, true},
                        {20202, false, false}};
  StartPaySdk(Java());
  PayServerUp();
  ListenResults();
  Goods();
  LoginAccount();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + (c.repeat ? " repeat" : ""));
    pay.SetBuy({.code = c.code, .repeatReceipt = c.repeat});
    // Native requests pile up over the cases, so each case is judged by the difference from this
    // count.
    const std::size_t before = Native("ClearPurchase").size();
    log.Clear();
    // Each case has a fresh receipt, r1 to r5, so none is taken for a repeat of an earlier one. No
    // Pay call comes before it: the Java side's answer alone starts a verification.
    SdkPaid(true, "r" + std::to_string(++n));
    ASSERT_TRUE(FramesUntil([&] { return results.size() == static_cast<std::size_t>(n); }));
    EXPECT_EQ(results.back().code, c.code);  // 20203 is reported as 20203
    EXPECT_EQ(Native("ClearPurchase").size() - before, c.confirmed ? 1u : 0u);
    // The warning is logged for every code but 0, including the two failing cases that still
    // confirm with the store.
    EXPECT_EQ(log.Contains("凭据验证失败！ goodID:gem"), c.code != 0);
  }
  // A failed payment is reported straight from the callback, with the Java side's own error text,
  // so no frames are needed.
  SdkPaid(false, "");
  EXPECT_EQ(results.back().code, PayResult::SDKPayFailed);
  EXPECT_EQ(results.back().error, "cancelled");
}

TEST_F(StorePayTest, TwoVerificationsAreSettledByTheirOwnReceipts) {
  StartPaySdk(Java());
  // The server takes the verifications and stays silent, which keeps them queued until the test
  // pushes replies by hand.
  pay.SetBuy({.answer = false});
  PayServerUp();
  ListenResults();
  Goods();
  LoginAccount();
  SdkPaid(true, "first");
  SdkPaid(true, "second");
  SdkPaid(true, "second");  // the same receipt again: one map entry, one queued request
  EXPECT_TRUE(log.Contains("Repeat GoodsPayInfo:***"));
  // Three answers, two messages: the queue holds one entry for each receipt, not for each
  // callback.
  ASSERT_EQ(online::ResendMessageManager::Messages().size(), 2u);
  // The server answers the second receipt only, twice, and one it never saw.
  server->Push(fakepay::Message("StoreBuyGoods2Client",
                                boost::json::parse(R"({"code":0,"id":"gem","receipt":"second"})").as_object()));
  server->Push(fakepay::Message("StoreBuyGoods2Client",
                                boost::json::parse(R"({"code":0,"id":"gem","receipt":"second"})").as_object()));
  server->Push(fakepay::Message("StoreBuyGoods2Client",
                                boost::json::parse(R"({"code":0,"id":"gem","receipt":"unknown"})").as_object()));
  ASSERT_TRUE(FramesUntil([&] { return !results.empty(); }));
  // By now one result has arrived. The extra frames let the duplicate and the unknown reply come
  // in, so that a wrong second result would show.
  Frames(10);
  ASSERT_EQ(results.size(), 1u);
  ASSERT_EQ(online::ResendMessageManager::Messages().size(), 1u);
  // The reply for the second receipt must not settle the first, which stays queued although both
  // are for the same goods.
  EXPECT_NE(online::ResendMessageManager::Messages()[0].content.find("first"), std::string::npos);
}

TEST_F(StorePayTest, AQueuedVerificationOutlivesARestartAndConfirmsWithItsStore) {
  StartPaySdk(Java());
  pay.SetBuy({.answer = false});
  PayServerUp();
  Goods();
  LoginAccount();
  SdkPaid(true, "kept-receipt");
  // Waits until the verification has really been sent, so the restart falls between the request
  // and its reply.
  ASSERT_TRUE(FramesUntil([&] { return RequestsOf("StoreBuyGoods2Server") > 0; }));
  // A restart: memory gone, the records stay.
  ResetPay();
  online::ResendMessageManager::ResetForTests();
  online::LoginGameController::ResetForTests();
  // Drops the cached records as well, so that whatever is read after the restart comes from
  // storage and not from this run's memory.
  core::RecordManager::CleanCache();
  server->CloseConnections();
  online::NetworkManager::ResetForTests();
  online::JsonMessageProcessingController::ResetForTests();
  // The old hooks are cleared before the services register theirs again. PayServerUp runs the
  // hooks, so leftovers would run along with the new ones.
  engine::ClearLoadHooks();
  online::RegisterOnlineServices();
  // The new run's server accepts the receipt. No SdkPaid follows, so the result below can only
  // come from the verification kept on record.
  pay.SetBuy({.code = 0});
  PayServerUp();
  ListenResults();
  LoginAccount();
  ASSERT_TRUE(FramesUntil([&] { return !results.empty(); }));
  EXPECT_EQ(results[0].code, 0);
  EXPECT_EQ(results[0].storeName, StoreName::WX);
  const auto confirms = Native("ClearPurchase");
  ASSERT_EQ(confirms.size(), 1u);
  // The store has to be kept with the queued message, as after the restart no purchase in memory
  // could tell which one it was.
  EXPECT_EQ(confirms[0].at("SDKName"), "WX");  // not "None", which no store consumes
}

TEST_F(StorePayTest, PendingOrdersAreSentAgainForTheirOwnUserAndClearedByAnyReply) {
  StartPaySdk(Java());
  // 20202 neither succeeds nor confirms in the verification table, so an order that vanishes here
  // was cleared by the mere arrival of a reply.
  pay.SetBuy({.code = 20202});
  PayServerUp();
  LoginAccount();  // the login catalogue's user
  const std::string me = sdk::SDKManager::UserID.value_or("");
  ASSERT_FALSE(me.empty());
  auto order = [](const std::string& receipt, const std::string& user) {
    sdk::OnPayInfo o;
    o.isSuccess = true;
    o.goodsId = "gem";
    o.storeName = StoreName::WX;
    o.receipt = receipt;
    o.userID = user;
    return o;
  };
  online::LocalPayInfo stored;
  // One order of the logged-in user, one without a user and one of somebody else. The first two
  // are sent; the third has to wait for its own user.
  stored.payInfos = {order("mine", me), order("nobody", ""), order("theirs", "someone-else")};
  // The orders are written as a record, then the cache and the PayReSend instance are dropped, in
  // that order, so that the next use loads them the way a fresh start would.
  core::RecordManager::SaveRecord("localPayInfo", "localPayInfo", core::JsonUtils::ToJson(stored).value_or(""));
  core::RecordManager::CleanCache();
  online::PayReSend::ResetForTests();
  // Handing over the goods list is what sets off the sending of stored orders; nothing else here
  // starts it.
  Goods();
  ASSERT_TRUE(FramesUntil([&] { return online::PayReSend::Instance().Data().payInfos.size() == 1; }));
  const auto sent = server->Requests();
  std::vector<std::string> receipts;
  for (const auto& r : sent)
    if (r.mt == "StoreBuyGoods2Server") {
      auto c = fakepay::ContentOf(r);
      receipts.push_back(std::string(c["receipt"].as_string()) + ":" + std::to_string(c["number"].as_int64()));
    }
  // Both go out in their stored order, once each and with a quantity of 1. An order with an empty
  // user is treated as belonging to whoever is logged in.
  EXPECT_EQ(receipts, (std::vector<std::string>{"mine:1", "nobody:1"}));
  EXPECT_EQ(online::PayReSend::Instance().Data().payInfos[0].receipt, "theirs");
  EXPECT_FALSE(log.Contains("==receipt==mine"));
}

// --- the channel pay adapters ----------------------------------------------------------------------

TEST_F(StorePayTest, ThePublicPayClassChecksTheServersReplies) {
  StartPaySdk(Java());
  PayServerUp();
  ListenResults();
  Goods();
  LoginAccount();
  online::RealNameManager::GetInstance().Init();
  engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  std::vector<sdk::OnPayInfo> sdkResults;
  // Listens below StorePayController, where the adapters report, so the time-out and refusal
  // outcomes are seen as the adapter gives them.
  sdk::SDKManager::s_payCallBack.Add([&](sdk::OnPayInfo i) { sdkResults.push_back(i); });

  // Two replies to one request: one native pay.
  pay.SetPrePay({.replies = 2});
  BuyGemUntilNativePay();
  // Leaves time for the second reply to arrive. The first one has used up the waiting request, so
  // the second finds none.
  Frames(10);
  EXPECT_EQ(Native("OnPay").size(), 1u);
  EXPECT_TRUE(log.Contains("no request waits for this reply"));
  // No outcome within 5 s: one failure.
  Frames(110, 0.05f);
  ASSERT_EQ(sdkResults.size(), 1u);
  EXPECT_FALSE(sdkResults[0].isSuccess);
  EXPECT_EQ(sdkResults[0].storeName, StoreName::WX);
  EXPECT_EQ(sdkResults[0].goodsId, "gem");
  Frames(110, 0.05f);
  EXPECT_EQ(sdkResults.size(), 1u);

  // A refused order: no native pay, a failure.
  pay.SetPrePay({.code = 20201});
  StorePayController::Pay("gem");
  ASSERT_TRUE(FramesUntil([&] { return sdkResults.size() == 2; }));
  EXPECT_FALSE(sdkResults[1].isSuccess);
  // Still the one request from the first purchase, as Native counts over the whole test.
  EXPECT_EQ(Native("OnPay").size(), 1u);
  // A reply of another store is dropped.
  pay.SetPrePay({.storeName = "VIVO"});
  StorePayController::Pay("gem");
  ASSERT_TRUE(FramesUntil([&] { return log.Contains("a reply of store VIVO is dropped"); }));
  EXPECT_EQ(Native("OnPay").size(), 1u);
}

TEST_F(StorePayTest, ChannelAdaptersStartOnlyForTheirStoresAndFollowTheirPaths) {
  // WX, m4399 and OPPO are offered but not VIVO, while the scheme below lists a vivo adapter as
  // well, to show that being configured is not enough to start.
  platform::SdkScenario java = Java("WX@wx|m4399@a|OPPO@o");
  java.properties["WeiXin"]["AppID"] = "wx-app";
  java.properties["WeiXin"]["AppSecret"] = "very-secret";
  StartPaySdk(java,
              "[" + Entry("WXPayClass") + "," + Entry("vivoPayClass") + "," + Entry("P4399PayClass") + "," +
                  Entry("OppoPayClass") + "," + Entry("DefaultIAPImplement") + "]");
  PayServerUp();
  EXPECT_TRUE(log.Contains("=========WXPayClass Init==========="));
  EXPECT_FALSE(log.Contains("=========vivoPayClass Init==========="));  // VIVO is not a pay platform here
  EXPECT_TRUE(log.Contains("=========4399 PayClass Init==========="));
  EXPECT_FALSE(log.Contains("very-secret"));
  Goods();
  std::vector<sdk::OnPayInfo> sdkResults;
  sdk::SDKManager::s_payCallBack.Add([&](sdk::OnPayInfo i) { sdkResults.push_back(i); });

  sdk::PayInfo request("gem", "Gems", "", sdk::GoodsType::NORMAL, "", 6, "CNY", "u1", "WX");
  // Goes to the adapter directly, past StorePayController and its spending check. The first
  // argument picks the adapter; the same request, tagged WX, is used for all three stores.
  sdk::SDKManager::Pay("WX", request);
  ASSERT_TRUE(FramesUntil([&] { return !Native("OnPay").empty(); }));
  auto wx = Native("OnPay")[0];
  EXPECT_EQ(wx.at("SDKName"), "WeiXin");
  EXPECT_EQ(wx.at("OrderID"), "pp-1");  // the prepay id travels as the order id
  EXPECT_EQ(wx.at("Tag"), "mch-1");
  EXPECT_EQ(online::PayReSend::Instance().Data().payInfos.size(), 1u);

  // 4399: the time-out starts before the native pay.
  log.Clear();
  sdk::SDKManager::Pay("m4399", request);
  // The native request is there without any frames, so this adapter does not wait for a server
  // order.
  ASSERT_EQ(Native("OnPay").size(), 2u);
  EXPECT_TRUE(log.Contains("======StartLongTimeNoResponse=====  start  ==="));
  Frames(110, 0.05f);
  // One result after 5.5 s, and it is 4399's: the unanswered WeiXin purchase above has reported
  // nothing in the same time.
  ASSERT_EQ(sdkResults.size(), 1u);
  EXPECT_EQ(sdkResults[0].storeName, StoreName::m4399);

  // OPPO reports success at once, with no server order and no receipt.
  const std::size_t prepays = RequestsOfPrePay().size();
  sdk::SDKManager::Pay("OPPO", request);
  ASSERT_EQ(sdkResults.size(), 2u);
  EXPECT_TRUE(sdkResults[1].isSuccess);
  EXPECT_EQ(sdkResults[1].receipt, "");
  EXPECT_EQ(RequestsOfPrePay().size(), prepays);
}

}  // namespace
