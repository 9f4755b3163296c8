// Purchases killed at random instants: a child process buys against the fake server (pre-pay, pending order
// kept, verification queued, reply, order cleared) until it is SIGKILLed after a random delay (fixed seed).
// After every kill the records must read back whole; after the last, a restart from the same data root
// settles every pending order and queued verification, loses no paid order and grants none twice.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <random>
#include <set>
#include <sstream>

#include "fake_game_server.h"
#include "fake_login_catalogue.h"
#include "fake_pay_catalogue.h"
#include "online/json_network_service.h"
#include "online/login_seam.h"
#include "online/pay_re_send.h"
#include "online/payment_verification.h"
#include "online/socket_service.h"
#include "online_fixture.h"

namespace {

using namespace std::chrono_literals;
using online::PayReSend;
using online::ResendMessageManager;

class PayKillTest : public testing_support::OnlineFixture {
 protected:
  PayKillTest() {
    online::RegisterOnlineServices();
    server.SetHandler([this](const fakeserver::Request& r) { return pay.Answer(r).value_or(std::vector<std::string>{}); });
  }
  ~PayKillTest() override { Reset(); }

  static void Reset() {
    PayReSend::ResetForTests();
    online::PaymentVerificationManager::ResetForTests();
    online::NetworkVerificationImplement::ResetForTests();
    ResetOnline();
    core::RecordManager::CleanCache();
  }
  // A fresh process's client: statics gone, the files kept, connected and logged in.
  bool StartClient() {
    Reset();
    ResendMessageManager::Init();
    online::PaymentVerificationManager::Init(std::make_shared<online::NetworkVerificationImplement>());
    online::NetworkManager::Init<online::JsonNetworkService, online::SocketService>(online::ProtocolType::Tcp);
    online::NetworkManager::SetServer("127.0.0.1", server.TcpPort());
    online::JsonMessageProcessingController::Init();
    online::NetworkManager::Connect();
    if (!FramesUntil([] { return online::NetworkManager::IsConnect(); })) return false;
    online::LoginSeam::OnUserLogin.Raise(online::LoginReply{0, "buyer"});
    return true;
  }
  // The child: purchases for ever, each step told to the parent ("S receipt" once the order is stored,
  // "D receipt" once its queued verification was answered, which is when the goods are granted).
  [[noreturn]] void Buyer(int ledger) {
    engine::Debug::SetEnabled(false);
    if (!StartClient()) ::_exit(2);
    auto tell = [ledger](char what, const std::string& receipt) {
      const std::string line = std::string(1, what) + " " + receipt + "\n";
      if (::write(ledger, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(3);
    };
    ResendMessageManager::ReceiveMsgRequestCallBack.Add(
        [&](const std::shared_ptr<online::MessageClassInterface>& reply, const ResendMessageManager::ResendMessage&) {
          if (const auto* buy = dynamic_cast<const online::StoreBuyGoods2Client*>(reply.get()); buy && buy->code == 0)
            tell('D', buy->receipt);
        });
    std::string order;
    core::TypeEventHandle<online::PrePay2Client> onPrePay;
    onPrePay.Add([&](const online::PrePay2Client& reply, core::EventArgs) { order = reply.mch_orderID; });
    core::GlobalEvent::AddTypeEvent(onPrePay);
    ResendMessageManager::resendTime = 0;
    PayReSend::Instance().ReSendPay();  // what an earlier run left pending
    const char ready = 1;
    if (::write(ledger, &ready, 1) != 1) ::_exit(4);
    for (;;) {
      order.clear();
      online::PrePay2Service::SendPrePayMsg(sdk::StoreName::WX, "gem");
      if (!FramesUntil([&] { return !order.empty(); })) ::_exit(5);
      sdk::OnPayInfo info;
      info.isSuccess = true;
      info.goodsId = "gem";
      info.storeName = sdk::StoreName::WX;
      info.receipt = order;
      PayReSend::Instance().AddPrePayID(info);
      tell('S', order);
      online::PaymentVerificationManager::PayCallBack(info);
      ResendMessageManager::startResend = true;  // one pass: this verification and any left from before
      Frames(1);
      ResendMessageManager::startResend = false;
      if (!FramesUntil([] { return ResendMessageManager::Messages().empty(); })) ::_exit(6);
      PayReSend::Instance().ClearPrePayID(order);
    }
  }

  fakepay::PayServer pay;
  fakeserver::FakeGameServer server;
};

TEST_F(PayKillTest, KilledPurchasesAreSettledAfterRestartWithNothingLostOrGrantedTwice) {
#if defined(__SANITIZE_THREAD__)
  // The buyer is a child forked from a process that runs threads (the fake server), and starts threads of its
  // own: ThreadSanitizer does not support threads after such a fork. The other builds run it.
  GTEST_SKIP() << "fork of a threaded process under ThreadSanitizer";
#elif defined(__SANITIZE_ADDRESS__)
  // Nor does AddressSanitizer's allocator: a lock one of the server's threads held at the fork stays held in
  // the child, and the buyer's first thread waits on it for ever (seen while the server's threads were still
  // starting). The default build's allocator is safe across a fork and runs it.
  GTEST_SKIP() << "fork of a threaded process under AddressSanitizer";
#endif
  std::mt19937 random(1977);
  std::uniform_int_distribution<int> delay_us(0, 50000);
  std::set<std::string> stored;
  std::map<std::string, int> granted;
  for (int kill = 0; kill < 20; ++kill) {
    int ledger[2];
    ASSERT_EQ(::pipe(ledger), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ledger[0]);
      Buyer(ledger[1]);
    }
    ::close(ledger[1]);
    char ready = 0;
    ASSERT_EQ(::read(ledger[0], &ready, 1), 1) << "kill " << kill;
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "kill " << kill << " exit " << WEXITSTATUS(status);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(ledger[0], buf, sizeof(buf))) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(ledger[0]);
    std::istringstream lines(text);
    for (std::string what, receipt; lines >> what >> receipt;) {
      if (what == "S") stored.insert(receipt);
      if (what == "D") ++granted[receipt];
    }
    // Both records read back whole.
    core::RecordManager::CleanCache();
    PayReSend::ResetForTests();
    const std::string pending = core::RecordManager::GetStringRecord(PayReSend::c_RecordName, PayReSend::c_RecordKey, "");
    online::LocalPayInfo read;
    EXPECT_TRUE(pending.empty() || core::JsonUtils::TryFromJson(read, pending)) << "kill " << kill;
    EXPECT_TRUE(ResendMessageManager::GetData<ResendMessageManager::ResendMessage>("buyer").has_value() ||
                core::RecordManager::GetStringRecord(std::string(ResendMessageManager::ResendMsgFile), "buyer", "").empty())
        << "kill " << kill;
  }
  ASSERT_FALSE(stored.empty());

  // The restart: the queued verifications go at login, the pending orders when the goods are known.
  ASSERT_TRUE(StartClient());
  ResendMessageManager::ReceiveMsgRequestCallBack.Add(
      [&](const std::shared_ptr<online::MessageClassInterface>& reply, const ResendMessageManager::ResendMessage&) {
        if (const auto* buy = dynamic_cast<const online::StoreBuyGoods2Client*>(reply.get()); buy && buy->code == 0)
          ++granted[buy->receipt];
      });
  ResendMessageManager::resendTime = 0.1f;
  ResendMessageManager::startResend = true;
  PayReSend::Instance().ReSendPay();
  ASSERT_TRUE(FramesUntil([] {
    return ResendMessageManager::Messages().empty() && PayReSend::Instance().Data().payInfos.empty();
  }, 10s)) << ResendMessageManager::Messages().size() << " queued, " << PayReSend::Instance().Data().payInfos.size()
           << " pending";

  // Nothing lost: every stored order reached the server; nothing granted twice on this side.
  std::set<std::string> verified;
  for (const auto& r : fakeserver::RequestsOf(server, "StoreBuyGoods2Server"))
    verified.insert(std::string(fakepay::ContentOf(r)["receipt"].as_string()));
  for (const auto& receipt : stored) EXPECT_TRUE(verified.contains(receipt)) << receipt;
  for (const auto& [receipt, times] : granted) EXPECT_EQ(times, 1) << receipt;
  core::RecordManager::CleanCache();
  PayReSend::ResetForTests();
  EXPECT_TRUE(PayReSend::Instance().Data().payInfos.empty());
  EXPECT_TRUE(ResendMessageManager::GetData<ResendMessageManager::ResendMessage>("buyer")
                  .value_or(std::vector<ResendMessageManager::ResendMessage>{})
                  .empty());
}

}  // namespace
