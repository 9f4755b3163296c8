// The heartbeat, ping, pong and reconnect plug-ins, driven tick by tick without their threads.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "peernet/auto_reconnect_plugin.h"
#include "peernet/endian_bit_converter.h"
#include "peernet/keep_alive_plugins.h"
#include "peernet/net_clock.h"
#include "peernet/side_configurations.h"
#include "tests/peernet/fake_host.h"
#include "tests/peernet/fake_transport.h"
#include "tests/peernet/test_bytes.h"

namespace {

using peernet::EDisconnectInfo;
using peernet::EDisconnectReason;
using peernet_test::FakeHost;
using peernet_test::FakeTransport;
using peernet_test::ToHex;

// Captures NetDebug::Log for the life of the object.
class InfoLog {
 public:
  // The sink holds a pointer to this object, so the object has to stay where it is until the
  // destructor clears the sink. The lock covers lines that are logged from another thread while
  // the test reads them.
  InfoLog() {
    peernet::NetDebug::SetLog([this](std::string_view t) {
      std::lock_guard lock(lock_);
      lines.emplace_back(t);
    });
  }
  // The log is global to the process. Without this, the sink would outlive the object and the next
  // logged line would write into a destroyed vector.
  ~InfoLog() { peernet::NetDebug::SetLog(nullptr); }
  bool Has(const std::string& text) {
    std::lock_guard lock(lock_);
    for (const auto& l : lines)
      if (l == text) return true;
    return false;
  }
  std::vector<std::string> lines;

 private:
  std::mutex lock_;
};

// One plug-in in a single-threaded configuration over a fake transport.
template <class Plugin>
struct Rig {
  // The hook runs after the plug-in is registered and before Init, so a test can change a switch
  // that Init would otherwise act on, such as turning the plug-in's own thread off.
  explicit Rig(std::function<void(Plugin&)> beforeInit = {}) {
    config.DisableMultithreading();
    config.AddPlugin(plugin);
    if (beforeInit) beforeInit(*plugin);
    plugin->Init(host);
  }
  // Members are built in declaration order: the configuration takes the transport and the host
  // takes the configuration, so these three must keep their order.
  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
  peernet::ClientConfiguration config{transport};
  FakeHost host{config};
  std::shared_ptr<Plugin> plugin = std::make_shared<Plugin>();
  // The id 3 is what a test expects to find in a recorded disconnect.
  peernet::SessionPtr session = std::make_shared<peernet::Session>(3);
};

// Builds a packet as if it had just been received. The property picks the kind: the tests use 1
// and 2 for the heartbeat ask and answer, 3 and 4 for ping and pong.
peernet::MsgPackest Answer(const peernet::SessionPtr& session, std::uint8_t property,
                           std::vector<std::uint8_t> contents = {}) {
  peernet::MsgPackest p;
  p.msgProperty = property;
  p.session = session;
  p.contents = std::move(contents);
  return p;
}

// The countdown starts at 7000 ms and 14 ticks of 500 ms use it up, so the 15th tick asks. With 16
// ticks between expiries the fifth falls on tick 15 + 4 * 16 = 79, where the connection is dropped
// and no fifth ask is sent.
TEST(HeartBeatPing, AsksFourTimesThenDropsWithTimeout) {
  InfoLog log;
  Rig<peernet::NetHeartBeatPingPlugin> rig;
  rig.plugin->PeerConnectedEvent(rig.session);
  int ticks = 0;
  std::vector<int> askTicks;
  // The limit of 200 ticks ends the loop if the drop never comes, so a broken plug-in fails the
  // test instead of hanging it.
  while (rig.transport->disconnects.empty() && ticks < 200) {
    rig.plugin->ClientHeardBeatUpdate(500);
    ++ticks;
    if (rig.host.sent.size() > askTicks.size()) askTicks.push_back(ticks);
  }
  // First ask on the 15th tick, then every 16 ticks; the fifth expiry drops the connection.
  EXPECT_EQ(askTicks, (std::vector<int>{15, 31, 47, 63}));
  EXPECT_EQ(ticks, 79);
  ASSERT_EQ(rig.transport->disconnects.size(), 1u);
  EXPECT_EQ(rig.transport->disconnects[0].id, 3);
  EXPECT_EQ(rig.transport->disconnects[0].reason, EDisconnectReason::Timeout);
  EXPECT_TRUE(log.Has("ClientHeardBeatUpdate Disconnect! lostCount:5"));
  // The second byte is the property, 1 for an ask. The packet is the five header bytes alone, with
  // no contents.
  EXPECT_EQ(ToHex(rig.host.sent[0]), "00 01 00 00 00");
  // Once dropped it stays quiet.
  for (int i = 0; i < 40; ++i) rig.plugin->ClientHeardBeatUpdate(500);
  EXPECT_EQ(rig.host.sent.size(), 4u);
}

TEST(HeartBeatPing, AnAnswerResetsTheCountdownAndTheMisses) {
  Rig<peernet::NetHeartBeatPingPlugin> rig;
  rig.plugin->PeerConnectedEvent(rig.session);
  // Asks go out on ticks 15 and 31, so 32 ticks leave two of them unanswered.
  for (int i = 0; i < 32; ++i) rig.plugin->ClientHeardBeatUpdate(500);  // two asks out
  EXPECT_EQ(rig.plugin->lostCount(), 2);
  auto answer = Answer(rig.session, 2);
  rig.plugin->ReceveProcess(answer);
  rig.plugin->ClientHeardBeatUpdate(500);
  EXPECT_EQ(rig.plugin->lostCount(), 0);
  // The full 7000 and not 6500: the tick after an answer restores the countdown without also
  // taking its own 500 ms off.
  EXPECT_EQ(rig.plugin->tempTime(), 7000);
}

TEST(HeartBeatPing, FrameDrivenWithoutThreadsAndIgnoresBadTimes) {
  Rig<peernet::NetHeartBeatPingPlugin> rig;
  // Zero and negative times are refused and the previous value stays, which is the default of 7000
  // here.
  rig.plugin->SetheatBeatTime(0);
  rig.plugin->SetheatBeatTime(-3);
  EXPECT_EQ(rig.plugin->heatBeatTime(), 7000);
  rig.plugin->PeerConnectedEvent(rig.session);
  rig.plugin->Update(0.0167f);
  // Update takes seconds. 0.0167 s is 16.7 ms, cut down to 16 whole milliseconds, which leaves
  // 6984.
  EXPECT_EQ(rig.plugin->tempTime(), 7000 - 16);
  // Not connected: nothing moves.
  rig.plugin->DisconnectedEvent(rig.session, {});
  rig.plugin->Update(0.0167f);
  EXPECT_EQ(rig.plugin->tempTime(), 7000 - 16);
}

TEST(ServerAnswers, EveryAskGetsOneAnswerAndEveryPingItsOwnContents) {
  Rig<peernet::NetHeartBeatPongPlugin> heart;
  auto ask = Answer(heart.session, 1);
  heart.plugin->ReceveProcess(ask);
  // The same ask is handed in twice on purpose: repeated asks are not merged, and each one gets
  // its own answer.
  heart.plugin->ReceveProcess(ask);
  ASSERT_EQ(heart.host.sent.size(), 2u);
  EXPECT_EQ(ToHex(heart.host.sent[1]), "00 02 00 00 00");

  Rig<peernet::NetPongPlugin> pong;
  auto ping = Answer(pong.session, 3, {1, 2, 3, 4, 5, 6, 7, 8});
  pong.plugin->ReceveProcess(ping);
  ASSERT_EQ(pong.host.sent.size(), 1u);
  // The eight bytes come back unchanged behind property 4. The asking side depends on that, since
  // it works out the round trip from the ticks it put there itself.
  EXPECT_EQ(ToHex(pong.host.sent[0]), "00 04 00 00 00 01 02 03 04 05 06 07 08");
}

class PingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the clock fixed at `now`, ages and stamps come out exact, so the tests can compare for
    // equality.
    peernet::NetClock::SetLocalTicksSource([this] { return now; });
  }
  // The tick source is global and the lambda points into this fixture, so it has to be taken out
  // before the fixture is destroyed.
  void TearDown() override { peernet::NetClock::SetLocalTicksSource(nullptr); }
  std::vector<std::uint8_t> Stamp(std::int64_t ticks) { return peernet::EndianBitConverter::Big().GetBytes(ticks); }

  std::int64_t now = 638'000'000'000'000'000;
  // The thread is switched off before Init, so PingUpdate runs just when a test calls it.
  Rig<peernet::NetPingPlugin> rig{[](peernet::NetPingPlugin& p) { p.SetUseThread(false); }};
};

TEST_F(PingTest, MeasuresHalfTheRoundTripFromTheOldestAnswer) {
  rig.plugin->PeerConnectedEvent(rig.session);
  EXPECT_EQ(rig.plugin->Ping(), -1);
  // A millisecond is 10,000 ticks, so 400,000 ticks are a round trip of 40 ms and a ping of 20.
  // The newer answer would give 10 ms and a ping of 5, so the result shows which of the two was
  // measured.
  auto older = Answer(rig.session, 4, Stamp(now - 400'000));  // 40 ms ago
  auto newer = Answer(rig.session, 4, Stamp(now - 100'000));
  rig.plugin->ReceveProcess(older);
  rig.plugin->ReceveProcess(newer);
  rig.plugin->PingUpdate();
  EXPECT_EQ(rig.plugin->Ping(), 20);
  // Had the newer answer stayed queued, this pass would change the ping to 5.
  rig.plugin->PingUpdate();  // the newer one was dropped with the measurement
  EXPECT_EQ(rig.plugin->Ping(), 20);
}

TEST_F(PingTest, ShortAnswerIsDroppedAndTheLoopGoesOn) {
  rig.plugin->PeerConnectedEvent(rig.session);
  // Three bytes cannot hold the eight-byte tick count. The pass must drop the packet without
  // throwing and leave the ping at -1, the value for "not measured yet".
  auto shortAnswer = Answer(rig.session, 4, {1, 2, 3});
  rig.plugin->ReceveProcess(shortAnswer);
  rig.plugin->PingUpdate();
  EXPECT_EQ(rig.plugin->Ping(), -1);
}

TEST_F(PingTest, PingsEveryTwentyOnePassesWithTheLocalTicks) {
  rig.plugin->SetPingDelayTime(-5);
  rig.plugin->PeerConnectedEvent(rig.session);
  for (int i = 0; i < 21; ++i) rig.plugin->PingUpdate();
  ASSERT_EQ(rig.host.sent.size(), 1u);
  // The expected packet is built with the stack's own writer: property 3, then the local ticks in
  // big-endian order. The clock stands still, so the stamp equals `now` exactly.
  auto expected = peernet::MsgPackest::Write2Bytes(peernet::ByteOrder::BigEndian, 0, 0, 0, 3, Stamp(now));
  EXPECT_EQ(ToHex(rig.host.sent[0]), ToHex(expected));
  for (int i = 0; i < 21; ++i) rig.plugin->PingUpdate();
  EXPECT_EQ(rig.host.sent.size(), 2u);
}

TEST(PingSwitch, NotAskedForRunsNoThreadAndSendsNothing) {
  auto transport = std::make_shared<FakeTransport>();
  // Multithreading stays on here, unlike in the rigs above, because the test is about whether the
  // ping thread exists.
  auto config = peernet::ClientConfiguration::NewDefaultConfiguration(transport);
  FakeHost host(*config);
  config->Init(host);
  // Plug-ins are looked up by the property they receive. The client's ping plug-in listens for
  // pongs, hence 4 and not the 3 it sends.
  auto* ping = dynamic_cast<peernet::NetPingPlugin*>(config->GetPlugin(4));
  ASSERT_NE(ping, nullptr);
  EXPECT_FALSE(ping->Enable());
  EXPECT_FALSE(ping->ThreadRunning());
  ping->SetEnable(true);
  EXPECT_TRUE(ping->ThreadRunning());
  ping->SetEnable(false);
  EXPECT_FALSE(ping->ThreadRunning());
  config->Release();
  EXPECT_TRUE(host.sent.empty());
}

TEST(DefaultConfigurations, RegisterThePlugInsInOrder) {
  auto client = peernet::ClientConfiguration::NewDefaultConfiguration(std::make_shared<FakeTransport>());
  std::vector<int> keys;
  for (const auto& p : client->GetNetMsgProcessPlugins()) keys.push_back(p->GetNetProperty());
  // Each side registers for what the other one sends: the client for the answers 2 and 4, the
  // server for the asks 1 and 3.
  EXPECT_EQ(keys, (std::vector<int>{0, 2, 4, 99}));
  auto server = peernet::ServerConfiguration::NewDefaultConfiguration(std::make_shared<FakeTransport>(true));
  keys.clear();
  for (const auto& p : server->GetNetMsgProcessPlugins()) keys.push_back(p->GetNetProperty());
  EXPECT_EQ(keys, (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(server->IdleTimeout(), 30000);
}

class ReconnectTest : public ::testing::Test {
 protected:
  void SetUp() override { rig.plugin->SetUseThread(false); }
  // Ticks until the n-th connect attempt; -1 when it never comes within `limit`.
  int TicksUntilConnects(std::size_t n, int limit = 100) {
    // Ticks count from this call, while `n` counts all connects since the rig was built. The
    // second wait of 9 ticks is therefore 9 * 500 = 4500 ms after the first attempt.
    for (int t = 1; t <= limit; ++t) {
      rig.plugin->ReconnectUpdate(500);
      if (rig.transport->connects.size() >= n) return t;
    }
    return -1;
  }
  Rig<peernet::AutoReconnectPlugin> rig;
};

TEST_F(ReconnectTest, UnexpectedDropRetriesAfterHalfASecondThenEveryFourAndAHalf) {
  InfoLog log;
  rig.plugin->DisconnectedEvent(rig.session, EDisconnectInfo{EDisconnectReason::Timeout, 0});
  EXPECT_TRUE(rig.plugin->IsReconnecting());
  EXPECT_TRUE(log.Has("DisconnectedEvent 开始重连"));
  // The thread runs a tick at once and then every 500 ms: tick 2 is 500 ms after the drop.
  EXPECT_EQ(TicksUntilConnects(1), 2);
  EXPECT_EQ(TicksUntilConnects(2), 9);
  // The test sets no address, so this is the one the client uses when it was given none.
  EXPECT_EQ(rig.transport->connects[0], "localhost:7770");
  EXPECT_TRUE(log.Has("开始重新连接:localhost:7770"));
  // A failed attempt's disconnect changes nothing; a connect ends the loop.
  rig.plugin->DisconnectedEvent(nullptr, EDisconnectInfo{EDisconnectReason::ConnectionFailed, 0});
  rig.plugin->PeerConnectedEvent(rig.session);
  EXPECT_FALSE(rig.plugin->IsReconnecting());
  // Two connects are already recorded, so a third would mean the loop still runs. 30 ticks are
  // 15,000 ms, enough for three more attempts at 4500 ms each.
  EXPECT_EQ(TicksUntilConnects(3, 30), -1);
}

TEST_F(ReconnectTest, OwnDisconnectDisabledAndReleasedNeverStart) {
  rig.plugin->DisconnectedEvent(rig.session, EDisconnectInfo{EDisconnectReason::DisconnectPeerCalled, 0});
  EXPECT_FALSE(rig.plugin->IsReconnecting());
  rig.plugin->SetEnable(false);
  rig.plugin->DisconnectedEvent(rig.session, EDisconnectInfo{EDisconnectReason::Timeout, 0});
  EXPECT_FALSE(rig.plugin->IsReconnecting());
  rig.plugin->SetEnable(true);
  // Release blocks reconnecting even though the plug-in was just enabled again; OnInit below is
  // what lets it start once more.
  rig.plugin->Release();
  rig.plugin->DisconnectedEvent(rig.session, EDisconnectInfo{EDisconnectReason::Timeout, 0});
  EXPECT_FALSE(rig.plugin->IsReconnecting());
  rig.plugin->OnInit();
  rig.plugin->DisconnectedEvent(rig.session, EDisconnectInfo{EDisconnectReason::ConnectionFailed, 0});
  EXPECT_TRUE(rig.plugin->IsReconnecting());
  rig.plugin->ForceStopReconnect();
  EXPECT_FALSE(rig.plugin->IsReconnecting());
}

TEST(ReconnectThread, StartsAndStopsPromptly) {
  auto transport = std::make_shared<FakeTransport>();
  peernet::ClientConfiguration config(transport);
  auto plugin = std::make_shared<peernet::AutoReconnectPlugin>();
  config.AddPlugin(plugin);
  FakeHost host(config);
  plugin->Init(host);
  plugin->DisconnectedEvent(nullptr, EDisconnectInfo{EDisconnectReason::Timeout, 0});
  EXPECT_TRUE(plugin->ThreadRunning());
  plugin->PeerConnectedEvent(nullptr);
  // There is no wait before this check: the thread must already count as stopped when
  // PeerConnectedEvent returns.
  EXPECT_FALSE(plugin->ThreadRunning());
}

}  // namespace
