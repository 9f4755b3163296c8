// Store payment over loopback against the fake game server, on the stepped main thread.
//
// BM_PurchaseRoundTrip: a pre-pay request (PrePay2Service -> PrePay2Client through the typed send, the codec,
// TCP and the typed event), the order kept pending in "localPayInfo", the pay result handed to the payment
// verification, its StoreBuyGoods2Server sent once through the persistent resend queue and the
// StoreBuyGoods2Client reply matched by receipt and reported, the pending order cleared. Beside it,
// BM_BarePurchaseExchange: the same two requests and replies, byte for byte, on a bare blocking TCP pair.
// Goal: median within 3x of the bare exchange; "p50_us" and "p99_us" are reported per benchmark.
//
// BM_ThousandPendingOrdersResent: a restart with 1,000 pending orders stored: the record read and parsed
// and every order sent again as StoreBuyGoods2Server. Goal: under 33 ms (two frames) of main-thread CPU.

#include <benchmark/benchmark.h>

#include "bare_exchange.h"
#include "online_client.h"

#include <boost/json/serialize.hpp>

#include <algorithm>
#include <chrono>
#include <vector>

#include "core/data/record_manager.h"
#include "core/json/json_utils.h"
#include "fake_game_server.h"
#include "fake_pay_catalogue.h"
#include "online/json_network_service.h"
#include "online/login_seam.h"
#include "online/message_text.h"
#include "online/network_manager.h"
#include "online/pay_re_send.h"
#include "online/payment_verification.h"
#include "online/resend_message_manager.h"
#include "online/socket_service.h"

namespace {

using benchsupport::Clock;

void Report(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

using benchsupport::Step;

constexpr auto kConnectLimit = std::chrono::seconds(5);
constexpr auto kReplyLimit = std::chrono::seconds(2);  // for one reply on loopback

// The client connected to `server`, logged in as far as the resend queue is concerned.
bool ConnectClient(benchmark::State& state, fakeserver::FakeGameServer& server) {
  online::NetworkManager::Init<online::JsonNetworkService, online::SocketService>(online::ProtocolType::Tcp);
  online::NetworkManager::SetServer("127.0.0.1", server.TcpPort());
  online::JsonMessageProcessingController::Init();
  online::ResendMessageManager::Init();
  online::NetworkManager::Connect();
  if (!benchsupport::StepUntil(state, [] { return online::NetworkManager::IsConnect(); }, kConnectLimit,
                               "no connection"))
    return false;
  online::LoginSeam::OnUserLogin.Raise(online::LoginReply{0, "bench-user"});
  return true;
}

void BM_PurchaseRoundTrip(benchmark::State& state) {
  benchsupport::ScratchRoot root;
  fakeserver::FakeGameServer server;
  fakepay::PayServer pay;
  server.SetHandler([&pay](const fakeserver::Request& r) { return pay.Answer(r).value_or(std::vector<std::string>{}); });
  benchsupport::ClientSession session;
  if (!ConnectClient(state, server)) return;
  online::PaymentVerificationManager::Init(std::make_shared<online::NetworkVerificationImplement>());
  int verified = 0;
  online::PaymentVerificationManager::onVerificationResultCallBack.Add([&](const online::PayResult&) { ++verified; });
  std::string order;
  int prepaid = 0;
  core::TypeEventHandle<online::PrePay2Client> onPrePay;
  onPrePay.Add([&](const online::PrePay2Client& reply, core::EventArgs) {
    order = reply.mch_orderID;
    ++prepaid;
  });
  core::GlobalEvent::AddTypeEvent(onPrePay);
  // Each verification is sent once, on the frame it is queued: the bench times one exchange, not the
  // queue's re-send period.
  online::ResendMessageManager::resendTime = 0;

  auto purchase = [&] {
    const int prepaidBefore = prepaid, verifiedBefore = verified;
    online::PrePay2Service::SendPrePayMsg(sdk::StoreName::WX, "gem");
    if (!benchsupport::StepUntil(state, [&] { return prepaid != prepaidBefore; }, kReplyLimit, "no pre-pay reply"))
      return false;
    sdk::OnPayInfo info;
    info.isSuccess = true;
    info.goodsId = "gem";
    info.storeName = sdk::StoreName::WX;
    info.receipt = order;
    online::PayReSend::Instance().AddPrePayID(info);
    online::PaymentVerificationManager::PayCallBack(info);
    online::ResendMessageManager::startResend = true;
    Step();
    online::ResendMessageManager::startResend = false;
    if (!benchsupport::StepUntil(state, [&] { return verified != verifiedBefore; }, kReplyLimit, "no verification"))
      return false;
    online::PayReSend::Instance().ClearPrePayID(order);
    online::NetworkVerificationImplement::ResetForTests();  // this run's receipts: keep the table from growing
    return true;
  };
  if (purchase()) {
    std::vector<double> us;
    for (auto _ : state) {
      const auto t0 = Clock::now();
      if (!purchase()) break;
      us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    Report(state, us);
    state.SetLabel("goal: wall <= 3x vs BM_BarePurchaseExchange");
  }
  core::GlobalEvent::RemoveTypeEvent(onPrePay);
}
BENCHMARK(BM_PurchaseRoundTrip)->Unit(benchmark::kMicrosecond);

// A whole message frame as the client writes it: {"Content": "<content>", "MT": mt} and the terminator.
template <class T>
std::string RequestFrame(const std::string& mt, const T& message) {
  boost::json::object o;
  o["Content"] = online::MessageText::ToJson(message).value_or("");
  o["MT"] = mt;
  return boost::json::serialize(o) + "&";
}

// The same bytes, both requests and both replies, over a bare loopback TCP pair.
void BM_BarePurchaseExchange(benchmark::State& state) {
  fakepay::PayServer pay;
  online::PrePay2Service prepay{sdk::StoreName::WX, "gem", ""};
  online::StoreBuyGoods2Server buy{"gem", 0, sdk::StoreName::WX, "mch-1"};
  const std::string requests[2] = {RequestFrame("PrePay2Service", prepay), RequestFrame("StoreBuyGoods2Server", buy)};
  std::string replies[2];
  for (int i = 0; i < 2; ++i) {
    fakeserver::Request r;
    r.mt = i == 0 ? "PrePay2Service" : "StoreBuyGoods2Server";
    r.object["Content"] = online::MessageText::ToJson(prepay).value_or("");
    if (i == 1) r.object["Content"] = online::MessageText::ToJson(buy).value_or("");
    replies[i] = pay.Answer(r)->front() + "&";
  }

  benchsupport::BareExchange bare({replies[0], replies[1]});
  std::vector<double> us;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (!bare.Exchange(requests[0], replies[0].size()) || !bare.Exchange(requests[1], replies[1].size())) {
      state.SkipWithError("no bare reply");
      break;
    }
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  Report(state, us);
}
BENCHMARK(BM_BarePurchaseExchange)->Unit(benchmark::kMicrosecond);

void BM_ThousandPendingOrdersResent(benchmark::State& state) {
  benchsupport::ScratchRoot root;
  fakeserver::FakeGameServer server;  // answers nothing: the stored orders stay as they are
  server.SetHandler([](const fakeserver::Request&) { return std::vector<std::string>{}; });
  benchsupport::ClientSession session;
  if (!ConnectClient(state, server)) return;
  online::LocalPayInfo stored;
  for (int i = 0; i < 1000; ++i) {
    sdk::OnPayInfo o;
    o.isSuccess = true;
    o.goodsId = "gem";
    o.orderID = "order-" + std::to_string(i);
    o.storeName = sdk::StoreName::WX;
    o.goodsName = "Gems";
    o.price = 6;
    o.currency = "CNY";
    o.receipt = "receipt-" + std::to_string(i) + "-" + std::string(64, 'r');
    stored.payInfos.push_back(std::move(o));
  }
  core::RecordManager::SaveRecord(online::PayReSend::c_RecordName, online::PayReSend::c_RecordKey,
                                  core::JsonUtils::ToJson(stored).value_or(""));
  std::size_t sent = 0;
  for (auto _ : state) {
    // A fresh process's view of the same files.
    core::RecordManager::CleanCache();
    online::PayReSend::ResetForTests();
    online::PayReSend::Instance().ReSendPay();
    sent += online::PayReSend::Instance().Data().payInfos.size();
    state.PauseTiming();
    Step();  // let the transport drain what was sent before the next restart
    state.ResumeTiming();
  }
  state.counters["orders"] = static_cast<double>(sent) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
  state.SetLabel("goal: time <= 33ms");
}
BENCHMARK(BM_ThousandPendingOrdersResent)->Unit(benchmark::kMillisecond);

}  // namespace
