// The plug-in client and its plug-ins: one plug-in per class, the guarded fan-out with its error texts, the
// send variants, plug-ins frozen from Connect, the statistics record; the dispatcher's order and its
// failures; the heartbeat's ticks (driven by the test) and its threads; the ping plug-in with a fake echo
// and the real probe against 127.0.0.1; and a client with every plug-in against the fake game server.

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <latch>

#include "capture_socket.h"
#include "fake_binary_server.h"
#include "fake_game_server.h"
#include "online/heart_beat_net_plugin.h"
#include "online/json_network_service.h"
#include "online/message_dispatcher_net_plugin.h"
#include "online/net_client_manager.h"
#include "online/protocol_network_service.h"
#include "online/ping_net_plugin.h"
#include "online/socket_service.h"
#include "online/statistical_net_plugin.h"
#include "online_fixture.h"

namespace {

using namespace std::chrono_literals;
using online::NetClientManager;
using online::NetworkState;
using online::NetWorkMessage;

// Records what reaches it; throws from the events named in `throwOn`.
class RecordingPlugin : public online::NetPluginBase {
 public:
  int inits = 0;
  std::vector<std::string> seen;
  // The start of an event name, such as "Send" for "SendHello2Server". While it is empty nothing
  // throws.
  std::string throwOn;
  // Init records directly and not through Note, so it does not throw whatever `throwOn` says. The
  // number is the count of parameters: two values give "Init2".
  void Init(std::span<const engine::Value> params) override {
    ++inits;
    seen.push_back("Init" + std::to_string(params.size()));
  }
  void Update() override { Note("Update"); }
  void OnConnectStateChange(NetworkState s) override { Note("State" + std::to_string(static_cast<int>(s))); }
  void OnReceiveMsg(const NetWorkMessage& m) override { Note("Receive" + m.m_MessageType); }
  void OnSendMsg(const std::string& type, core::JsonObject& data) override {
    // The mark is put in before Note can throw, so the message carries it even when this plug-in
    // fails.
    data.insert_or_assign("stamped", engine::Value(true));
    Note("Send" + type);
  }
  void OnDispose() override { Note("Dispose"); }

 private:
  void Note(const std::string& what) {
    // Recording comes before throwing, so `seen` also holds the event that failed.
    seen.push_back(what);
    if (!throwOn.empty() && what.starts_with(throwOn)) throw std::runtime_error("plug-in failed");
  }
};
// The client keeps one plug-in per class, so a second recorder needs a class of its own. Its name
// also tells the two apart in the log.
class ThrowingPlugin : public RecordingPlugin {};

// The type is set twice, as the message's own field and as the MT member of its data, so code that
// reads either one finds it.
NetWorkMessage Message(const std::string& type) {
  NetWorkMessage m;
  m.m_MessageType = type;
  m.m_data.insert_or_assign("MT", engine::Value(type));
  return m;
}

class NetClientTest : public testing_support::OnlineFixture {
 protected:
  // The dispatcher keeps state outside the client, so it is reset before and after a test to keep
  // one test out of the next.
  NetClientTest() { online::MessageDispatcherNetPlugin::ResetForTests(); }
  ~NetClientTest() override {
    // The client goes first, while what its plug-ins rely on is still in place; the reset then
    // clears what is left.
    client.reset();
    online::MessageDispatcherNetPlugin::ResetForTests();
  }
  testing_support::CaptureSocket& InitCapture() {
    client->Init<online::JsonNetworkService, testing_support::CaptureSocket>(online::ProtocolType::Tcp);
    // The cast holds because Init was given CaptureSocket as its transport just above. The
    // reference is valid until the client is disposed, since the network service goes then.
    return static_cast<testing_support::CaptureSocket&>(*client->Network()->m_socketService);
  }

  std::unique_ptr<NetClientManager> client = std::make_unique<NetClientManager>();
};

TEST_F(NetClientTest, OnePluginPerClassInitialisedOnceAndFrozenFromConnect) {
  auto& first = client->AddPlugin<RecordingPlugin>(1, std::string("two"));
  // The class is already present, so the first plug-in comes back and the new parameter is
  // ignored: `inits` stays 1 and the record still begins with "Init2".
  auto& again = client->AddPlugin<RecordingPlugin>(3);
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(first.inits, 1);
  EXPECT_EQ(first.seen.front(), "Init2");
  // Adding a plug-in also gives it the pointer to its client.
  EXPECT_EQ(first.s_network, client.get());
  EXPECT_EQ(client->GetPlugin<ThrowingPlugin>(), nullptr);

  // Before Init there is no network service, and both queries must answer plainly with "no" and
  // "nothing".
  EXPECT_FALSE(client->IsConnect());
  EXPECT_FALSE(client->RemoteIPEndPort().has_value());
  InitCapture();
  client->Connect();
  // From Connect on, the set of plug-ins is fixed and a new class is refused with an exception.
  EXPECT_THROW(client->AddPlugin<ThrowingPlugin>(), engine::Exception);
  EXPECT_EQ(&client->AddPlugin<RecordingPlugin>(), &first);  // one already there is still returned
  client->Dispose();
  // Dispose lifts the freeze again.
  EXPECT_NO_THROW(client->AddPlugin<ThrowingPlugin>());
  EXPECT_EQ(client->GetPlugin<RecordingPlugin>(), &first);  // the plug-ins stay
}

TEST_F(NetClientTest, AFailingPluginIsLoggedPerEventAndTheOthersStillRun) {
  // The failing plug-in is added first, so the good one, which comes after it, shows that the
  // fan-out goes on past a failure.
  auto& bad = client->AddPlugin<ThrowingPlugin>();
  auto& good = client->AddPlugin<RecordingPlugin>();
  auto& socket = InitCapture();
  client->Connect();
  struct Case {
    const char* throwOn;
    std::function<void()> event;
    const char* logged;
    const char* goodSaw;
  };
  core::JsonObject data;
  // The entries run in this order on the same client, and the later ones rely on the earlier: the
  // Dispose entry checks the message sent by the Send entry, and it must be last because it takes
  // the transport away.
  const Case cases[] = {
      {"Receive", [&] { client->ReceviceMeaasge(Message("Hello2Client")); }, "ThrowingPlugin.OnReceiveMsg \n",
       "ReceiveHello2Client"},
      {"Send", [&] { client->SendMessage("Hello2Server", data); }, "ThrowingPlugin.OnSendMsg \n", "SendHello2Server"},
      {"Update", [&] { client->Update(0.03f); }, "ThrowingPlugin.Update \n", "Update"},
      {"State", [&] { client->ConnectStatusChange(NetworkState::Connected); }, "ThrowingPlugin=>Connected \n",
       "State0"},
      {"Dispose", [&] {
         // The send went on after the failing plug-in, with what the plug-ins put in.
         ASSERT_EQ(socket.sent.size(), 1u);
         // The failed plug-in's change is kept, and the type is added after the plug-ins have had
         // the message, so MT stands last.
         EXPECT_EQ(socket.sent[0], "{\"stamped\":true,\"MT\":\"Hello2Server\"}&");
         client->Dispose();  // the transport goes with it
       },
       "ThrowingPlugin.OnDispose \n", "Dispose"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.throwOn);
    bad.throwOn = c.throwOn;
    // With the log emptied, a matching line must come from the event about to run.
    log.Clear();
    c.event();
    // The entry names the plug-in class and the event, then the exception's type and text, so a
    // failure can be traced to its plug-in.
    EXPECT_TRUE(log.Contains(std::string(c.logged) + "std::runtime_error: plug-in failed")) << c.logged;
    EXPECT_EQ(good.seen.back(), c.goodSaw);
  }
}

TEST_F(NetClientTest, SendVariants) {
  auto& seen = client->AddPlugin<RecordingPlugin>();
  auto& socket = InitCapture();
  core::JsonObject body;
  // Without a connection the message is logged and dropped; it is not kept for later, as the count
  // of two sent messages below shows.
  client->SendMessage("Early2Server", body);
  EXPECT_TRUE(log.Contains("socket 未连接！"));
  EXPECT_TRUE(socket.sent.empty());

  client->Connect();
  core::JsonObject withMt;
  withMt.insert_or_assign("MT", engine::Value(std::string("ByMt2Server")));
  // This variant takes the type from the MT member and sends the object as it is.
  client->SendMessage(withMt);
  core::JsonObject withoutMt;
  client->SendMessage(withoutMt);
  EXPECT_TRUE(log.Contains("NetworkManager SendMessage Error ：消息没有加 MT 字段！"));
  const std::uint8_t raw[] = {'x', '&'};
  // Raw bytes go out unchanged, so the caller supplies the closing '&' itself.
  client->SendMessage(std::span<const std::uint8_t>(raw));
  ASSERT_EQ(socket.sent.size(), 2u);
  EXPECT_EQ(socket.sent[0], "{\"MT\":\"ByMt2Server\"}&");
  EXPECT_EQ(socket.sent[1], "x&");
  // OnSendMsg belongs to the variant with a separate type. The object and raw variants above pass
  // the plug-ins by, and so did the message sent while disconnected.
  EXPECT_EQ(std::count_if(seen.seen.begin(), seen.seen.end(), [](auto& s) { return s.starts_with("Send"); }), 0);

  NetWorkMessage untyped;
  client->ReceviceMeaasge(untyped);
  EXPECT_TRUE(log.Contains("ReceviceMeaasge m_MessageType is null !"));
  // The last record is still the one from Init, so the message without a type was stopped before
  // the plug-ins.
  EXPECT_EQ(seen.seen.back(), "Init0");
}

TEST_F(NetClientTest, SetServerTakesLiteralsAndResolvesNames) {
  InitCapture();
  client->SetServer("127.0.0.1", 4321);
  EXPECT_EQ(client->RemoteIPEndPort()->address, "127.0.0.1");
  EXPECT_EQ(client->RemoteIPEndPort()->port, 4321);
  EXPECT_TRUE(log.Contains("Set IP=>127.0.0.1:4321"));
  client->SetServer("localhost", 80);
  const std::string resolved = client->RemoteIPEndPort()->address;
  // A system may resolve this name to IPv4 or IPv6 loopback, so either is accepted.
  EXPECT_TRUE(resolved == "127.0.0.1" || resolved == "::1") << resolved;
  EXPECT_TRUE(log.Contains("解析域名：" + resolved));
}

TEST_F(NetClientTest, StatisticsRecord) {
  online::NetStatistics s;
  // With nothing sent the figure is 0, so the division by the number of packets must be guarded.
  EXPECT_EQ(s.PacketLossPercent(), 0u);
  s.PacketsSent = 7;
  s.PacketLoss = 3;
  s.PacketsReceived = 2;
  s.BytesSent = 10;
  s.BytesReceived = 20;
  s.SequencedPacketLoss = 4;
  // 3 x 100 / 7 = 42.86, cut to 42 by the integer division.
  EXPECT_EQ(s.PacketLossPercent(), 42u);
  EXPECT_EQ(s.ToString(),
            "BytesReceived: 20\nPacketsReceived: 2\nBytesSent: 10\nPacketsSent: 7\nPacketLoss: 3\nPacketLossPercent: 42\n");
  s.Reset();
  EXPECT_EQ(s.PacketsSent + s.PacketsReceived + s.BytesSent + s.BytesReceived + s.PacketLoss, 0u);
  // Reset leaves this counter alone, and ToString does not list it either. Code that wants it at
  // zero must set it itself.
  EXPECT_EQ(s.SequencedPacketLoss, 4u);
}

class DispatcherTest : public NetClientTest {
 protected:
  DispatcherTest() {
    // Both handlers write to the same list, which makes the order between messages and states
    // visible. They record first and throw afterwards, so a failing event still appears once.
    messages.Add([this](online::InputNetworkMessageEvent& e) {
      order.push_back(e.m_MessgaeType);
      if (e.m_MessgaeType == "Bad2Client") throw std::runtime_error("handler failed");
    });
    states.Add([this](online::InputNetworkConnectStatusEvent& e) {
      order.push_back("state" + std::to_string(static_cast<int>(e.m_status)));
      if (e.m_status == NetworkState::NetworkError && failStates) throw std::runtime_error("state handler failed");
    });
    core::InputManager::AddAllEventListener<online::InputNetworkMessageEvent>(messages);
    core::InputManager::AddAllEventListener<online::InputNetworkConnectStatusEvent>(states);
  }
  core::InputEventHandle<online::InputNetworkMessageEvent> messages;
  core::InputEventHandle<online::InputNetworkConnectStatusEvent> states;
  std::vector<std::string> order;
  // Tests that run against a server switch this off, so a network error there would not add an
  // exception of its own.
  bool failStates = true;
};

TEST_F(DispatcherTest, MessagesBeforeStatesInArrivalOrderAndFailuresStayAlone) {
  client->AddPlugin<online::MessageDispatcherNetPlugin>();
  auto& recorder = client->AddPlugin<RecordingPlugin>();
  // States and messages are mixed on purpose. The expected list has the three messages first and
  // the two states after them, each group in the order it came.
  client->ConnectStatusChange(NetworkState::Connecting);
  client->ReceviceMeaasge(Message("A2Client"));
  client->ConnectStatusChange(NetworkState::Connected);
  client->ReceviceMeaasge(Message("Bad2Client"));
  client->ReceviceMeaasge(Message("B2Client"));
  EXPECT_TRUE(order.empty());  // nothing before the frame
  Frames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"A2Client", "Bad2Client", "B2Client", "state1", "state0"}));
  EXPECT_TRUE(log.Contains("DispatchSingleEvent Name: InputNetworkMessageEvent"));  // the bus guards each handler
  EXPECT_EQ(std::count(recorder.seen.begin(), recorder.seen.end(), "Update"), 1);  // the dispatcher drives the step

  // A state handler that throws: its state is raised once, the ones after it still follow, none comes again.
  order.clear();
  // 4 is NetworkError, whose handler throws, and 2 is ConnectBreak, which must still follow in the
  // same frame.
  client->ConnectStatusChange(NetworkState::NetworkError);
  client->ConnectStatusChange(NetworkState::ConnectBreak);
  Frames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"state4", "state2"}));
  order.clear();
  // More frames show that the state whose handler threw was taken off the queue and is not raised
  // again.
  Frames(2);
  EXPECT_TRUE(order.empty());
  EXPECT_TRUE(log.Contains("state handler failed"));
}

TEST_F(DispatcherTest, DisposeUnhooksAndQuitDisconnectsAndDisposes) {
  client->AddPlugin<online::MessageDispatcherNetPlugin>();
  auto& recorder = client->AddPlugin<RecordingPlugin>();
  InitCapture();
  client->Connect();
  // Raising the quit event by hand runs the dispatcher's shutdown without ending the process.
  core::ApplicationManager::s_OnApplicationQuit.Raise();
  // The service is gone after the quit, so a socket reference from InitCapture must not be used
  // beyond this point.
  EXPECT_EQ(client->Network(), nullptr);
  ASSERT_GE(recorder.seen.size(), 2u);
  EXPECT_EQ(recorder.seen[recorder.seen.size() - 2], "State2");  // disconnected (the close's break), then disposed
  EXPECT_EQ(recorder.seen.back(), "Dispose");
  // A message after the shutdown must stay without effect, as the dispatcher no longer listens to
  // the frame.
  client->ReceviceMeaasge(Message("Late2Client"));
  Frames(2);  // unhooked: nothing raised, no step
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(std::count(recorder.seen.begin(), recorder.seen.end(), "Update"), 0);
}

class HeartBeatPluginTest : public NetClientTest {
 protected:
  // The heartbeat with its ticks in the test's hands.
  class ManualHeartBeat : public online::HeartBeatNetPlugin {
   public:
    // InitManual sets the countdowns from the parameters and leaves the ticking to the test, so
    // the checks do not depend on timing.
    void Init(std::span<const engine::Value> params) override { InitManual(params); }
  };
  static int Beats(const testing_support::CaptureSocket& s) {
    // Compares the whole text including the closing '&', so a beat with any further member would
    // not count.
    return static_cast<int>(std::count(s.sent.begin(), s.sent.end(), "{\"MT\":\"HB\"}&"));
  }
};

TEST_F(HeartBeatPluginTest, IntervalFromTheFirstValue) {
  struct Case {
    std::vector<engine::Value> params;
    float interval, timeout;
  };
  // No value and a negative one both give 3000 ms, while zero is kept as it is. The time-out is 2
  // x interval + 1000: 3000 gives 7000, 1000 gives 3000 and 0 gives 1000.
  for (const Case& c : {Case{{}, 3000, 7000}, Case{{-5}, 3000, 7000}, Case{{1000}, 1000, 3000},
                        Case{{std::int64_t{0}}, 0, 1000}}) {
    ManualHeartBeat hb;
    hb.Init(c.params);
    EXPECT_EQ(hb.HeatBeatSendSpaceTime(), c.interval);
    EXPECT_EQ(hb.SendCountdown(), c.interval);
    EXPECT_EQ(hb.ReceiveCountdown(), c.timeout);
  }
  ManualHeartBeat hb;
  const engine::Value text[] = {std::string("soon")};
  // A value of the wrong kind is refused with an exception and is not replaced by the default.
  EXPECT_THROW(hb.Init(text), engine::Exception);
}

TEST_F(HeartBeatPluginTest, SendsEveryFiveTicksBreaksAfterThreeSilentSecondsCountedByStatistics) {
  auto& hb = client->AddPlugin<ManualHeartBeat>(1000);
  auto& stats = client->AddPlugin<online::StatisticalNetPlugin>();
  auto& socket = InitCapture();
  // 20 ticks are 5 s, more than the interval and the time-out, so a countdown that ran while
  // disconnected would show as a beat or a close.
  for (int i = 0; i < 20; ++i) hb.SendTick(), hb.ReceiveTick();
  EXPECT_EQ(Beats(socket), 0);  // not connected: nothing, and no break
  EXPECT_EQ(socket.closes, 0);
  client->Connect();
  // A tick takes off 250 ms, so four bring the countdown from 1000 to 0. Zero is not enough to
  // send; the beat goes out when it falls below, on the fifth.
  for (int i = 0; i < 4; ++i) hb.SendTick();
  EXPECT_EQ(Beats(socket), 0);
  hb.SendTick();  // the 5th tick: 1.25 s
  EXPECT_EQ(Beats(socket), 1);
  // Heartbeats pass the statistics plug-in like other messages and count as packets.
  EXPECT_EQ(stats.Statistics().PacketsSent, 1u);

  client->ReceviceMeaasge(Message("HB"));
  client->ReceviceMeaasge(Message("HB"));  // two in one tick: taken over two ticks
  hb.ReceiveTick();
  hb.ReceiveTick();
  // The second beat was kept for the second tick, so the countdown is full again and the silence
  // is counted from here.
  EXPECT_EQ(hb.ReceiveCountdown(), 3000);
  EXPECT_EQ(stats.Statistics().PacketsReceived, 2u);
  // 11 ticks leave 3000 - 2750 = 250 ms. Unlike the send side, the receive side acts when it
  // reaches zero, on the 12th.
  for (int i = 0; i < 11; ++i) hb.ReceiveTick();
  EXPECT_TRUE(client->IsConnect());
  hb.ReceiveTick();  // 12 silent ticks: 3 s
  EXPECT_FALSE(client->IsConnect());
  EXPECT_EQ(socket.closes, 1);
  EXPECT_EQ(log.CountStartingWith("HeartBeat Break connect"), 1u);
}

class PingPluginTest : public NetClientTest {};

TEST_F(PingPluginTest, OneEchoAtATimeAndOnlyAnAnswerSetsThePing) {
  auto& ping = client->AddPlugin<online::PingNetPlugin>();
  std::mutex lock;
  std::condition_variable cv;
  int started = 0;
  bool release = false;
  std::optional<online::PingFigure> answer;
  ping.SetEcho([&](const online::RemoteEndPoint& to, std::chrono::milliseconds timeout, std::stop_token) {
    EXPECT_EQ(to.address, "127.0.0.1");
    EXPECT_EQ(timeout, 5000ms);
    std::unique_lock guard(lock);
    ++started;
    cv.notify_all();
    cv.wait(guard, [&] { return release; });
    // Taking the release back makes the next echo wait for its own.
    release = false;
    return answer;
  });
  ping.Update();
  // The client has no network yet, but the plug-in does know its client, so this message must not
  // appear.
  EXPECT_TRUE(log.Contains("s_network is null") == false);
  InitCapture();
  client->SetServer("127.0.0.1", 7000);
  ping.Update();
  ping.Update();  // the first is still running: no second one
  {
    std::unique_lock guard(lock);
    // Waits until the echo has really started; the release then meets one that is under way.
    cv.wait(guard, [&] { return started == 1; });
    release = true;  // no answer
    cv.notify_all();
  }
  while (ping.EchoRunning()) std::this_thread::yield();
  EXPECT_EQ(ping.Ping(), 0);
  // The echo thread has finished and no other is running, so `answer` can be changed here without
  // the lock.
  answer = online::PingFigure{23, online::PingMethod::Icmp};
  ping.Update();
  {
    std::unique_lock guard(lock);
    cv.wait(guard, [&] { return started == 2; });
    release = true;
    cv.notify_all();
  }
  while (ping.EchoRunning()) std::this_thread::yield();
  EXPECT_EQ(ping.Ping(), 23);
  EXPECT_EQ(ping.Method(), online::PingMethod::Icmp);
  // Four updates led to two echoes: the first came before there was a network, and the third fell
  // into a running echo.
  EXPECT_EQ(started, 2);
}

TEST_F(PingPluginTest, PluginWithoutAClientLogs) {
  // A plug-in made on its own has no client. Update must log that and return without using the
  // pointer.
  online::PingNetPlugin ping;
  ping.Update();
  EXPECT_TRUE(log.Contains("s_network is null"));
}

TEST_F(PingPluginTest, TheProbeMeasuresLoopback) {
  fakeserver::FakeGameServer server;  // a port that answers, for the TCP way
  const auto figure = online::ProbeRoundTrip("127.0.0.1", server.TcpPort(), 2000ms);
  ASSERT_TRUE(figure.has_value());
  EXPECT_GE(figure->milliseconds, 0);
  // Which way answers depends on what the system allows, so the test asks for some method and not
  // for a certain one.
  EXPECT_NE(figure->method, online::PingMethod::None);
  EXPECT_FALSE(online::ProbeRoundTrip("not an address", 1, 100ms).has_value());
  std::stop_source stopped;
  // The stop is requested before the probe begins, so the wait must notice a request that is
  // already there.
  stopped.request_stop();
  const auto t0 = std::chrono::steady_clock::now();
  online::ProbeRoundTrip("192.0.2.1", 9, 5000ms, stopped.get_token());  // a stop request ends the wait at once
  // The time-out is 5 s, so finishing within 2 s shows that the stop ended the wait. The margin
  // allows for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
}

// Every plug-in on one client against the fake game server, with the real heartbeat threads.
TEST_F(DispatcherTest, AClientWithEveryPluginAgainstTheFakeServer) {
  failStates = false;
  fakeserver::FakeGameServer server;
  client->AddPlugin<online::MessageDispatcherNetPlugin>();
  auto& hb = client->AddPlugin<online::HeartBeatNetPlugin>(0);  // a beat every other tick, 1 s time-out
  auto& stats = client->AddPlugin<online::StatisticalNetPlugin>();
  auto& ping = client->AddPlugin<online::PingNetPlugin>();
  // A fixed figure of 1 ms keeps real probing out of this test and gives a value to wait for.
  ping.SetEcho([](const online::RemoteEndPoint&, std::chrono::milliseconds, std::stop_token) {
    return std::optional<online::PingFigure>(online::PingFigure{1, online::PingMethod::TcpConnect});
  });
  client->Init<online::JsonNetworkService, online::SocketService>(online::ProtocolType::Tcp);
  client->SetServer("127.0.0.1", server.TcpPort());
  client->Connect();
  // The state reaches `order` through the dispatcher during a frame, so the wait must keep frames
  // running.
  ASSERT_TRUE(FramesUntil([&] { return std::count(order.begin(), order.end(), "state0") == 1; }));
  ASSERT_TRUE(server.WaitFor([&] { return server.HeartbeatsReceived() >= 2; }, 10s));
  server.Push("{\"MT\":\"News2Client\",\"text\":\"hi\"}");
  ASSERT_TRUE(FramesUntil([&] { return std::count(order.begin(), order.end(), "News2Client") == 1; }));
  EXPECT_TRUE(FramesUntil([&] { return ping.Ping() == 1; }));
  // The server has seen two beats; their answers may still be on the way to the client.
  EXPECT_TRUE(FramesUntil([&] { return stats.Statistics().PacketsReceived >= 3; }));
  // Takes one set of figures for both checks, as the heartbeat threads may still be counting.
  const auto counted = stats.Statistics();
  EXPECT_GE(counted.PacketsSent, 2u);  // the heartbeats
  // The two heartbeat answers and the pushed News2Client make three.
  EXPECT_GE(counted.PacketsReceived, 3u);

  fakeserver::Knobs silent;
  // The server keeps the link open but stops answering, so the break must come from the
  // heartbeat's time-out.
  silent.silent = true;
  server.SetKnobs(silent);
  ASSERT_TRUE(FramesUntil([&] { return !client->IsConnect(); }, 10s));
  EXPECT_TRUE(FramesUntil([&] { return std::count(order.begin(), order.end(), "state2") >= 1; }));
  client->Dispose();  // joins the heartbeat's and the transport's threads
  EXPECT_FALSE(hb.Running());
}

// The plug-in client over the binary codec: a Ping answered by the loopback binary fake.
TEST_F(DispatcherTest, ThePluginClientSpeaksBinaryFrames) {
  failStates = false;
  // The message and method tables are written before Init, so the binary service finds them. They
  // describe Ping with one int32 and give it the number 1203.
  std::ofstream(assets.Path() / "Resources" / "ProtocolInfo.txt", std::ios::binary)
      << "message m_Ping_s {\n    required int32 time = 1;\n}\nmessage m_Ping_c {\n    required int32 time = 1;\n}\n";
  std::ofstream(assets.Path() / "Resources" / "MethodInfo.txt", std::ios::binary) << "1203,Ping\n";
  fakeserver::FakeBinaryServer server;
  server.SetHandler([](const fakeserver::Bytes& frame) {
    // Returns the frame with 1 added to its last byte, the low byte of `time`, so 5 goes back as 6
    // and the length stays right. The frame must not be empty.
    fakeserver::Bytes reply = frame;
    reply.back() = static_cast<std::uint8_t>(reply.back() + 1);
    return reply;
  });
  client->AddPlugin<online::MessageDispatcherNetPlugin>();
  auto& stats = client->AddPlugin<online::StatisticalNetPlugin>();
  client->Init<online::ProtocolNetworkService, online::SocketService>(online::ProtocolType::Tcp);
  client->SetServer("127.0.0.1", server.Port());
  client->Connect();
  ASSERT_TRUE(FramesUntil([&] { return client->IsConnect(); }));
  core::JsonObject ping;
  ping.insert_or_assign("time", engine::Value(std::int64_t{5}));
  client->SendMessage("Ping", ping);
  ASSERT_TRUE(FramesUntil([&] { return std::count(order.begin(), order.end(), "Ping") == 1; }));
  ASSERT_TRUE(server.WaitForFrames(1));
  // 00 07 is the number of bytes that follow, 04 B3 is method 1203 and 00 00 00 05 is the time.
  // The numbers have their high byte first, unlike the KCP header.
  EXPECT_EQ(fakeserver::ToHex(server.Frames()[0]), "00 07 0C 04 B3 00 00 00 05");
  EXPECT_EQ(stats.Statistics().PacketsSent, 1u);
  EXPECT_EQ(stats.Statistics().PacketsReceived, 1u);
  client->Dispose();
}

}  // namespace
