// The network front: building the pair by name or type, messages and states handed to the main thread as
// input events in arrival order, heartbeats kept off the bus, the replay gate, the event pools, sends with
// and without a type, and the mends (a throwing state handler, a second Init).

#include <gtest/gtest.h>

#include <thread>

#include "capture_socket.h"
#include "fake_game_server.h"
#include "online/json_network_service.h"
#include "online/kcp_service.h"
#include "online/socket_service.h"
#include "online_fixture.h"

namespace {

using namespace std::chrono_literals;
using online::InputNetworkConnectStatusEvent;
using online::InputNetworkMessageEvent;
using online::NetworkManager;
using online::NetworkState;

// Adds a recorder of dispatched events to OnlineFixture, whose constructor and destructor reset
// the client's statics and clear the input chains. A test first builds a codec and socket pair
// with Init, then calls Listen, then steps frames and compares `events` with the expected order.
class NetworkFrontTest : public testing_support::OnlineFixture {
 protected:
  // Records every network event in dispatch order: "state:<n>" or the message type.
  void Listen() {
    core::InputEventHandle<InputNetworkMessageEvent> messages;
    // The unkeyed listener takes messages of whatever type, so the recorded text shows which type
    // arrived and when.
    messages.Add([this](InputNetworkMessageEvent& e) { events.push_back(e.m_MessgaeType); });
    core::InputManager::AddAllEventListener<InputNetworkMessageEvent>(messages);
    core::InputEventHandle<InputNetworkConnectStatusEvent> states;
    states.Add([this](InputNetworkConnectStatusEvent& e) {
      events.push_back("state:" + std::to_string(static_cast<int>(e.m_status)));
      // The throw comes after the push, so a failing handler still leaves a trace and a repeated
      // dispatch would show up as a second entry.
      if (throw_on_state) throw std::runtime_error("handler fails");
    });
    core::InputManager::AddListener<InputNetworkConnectStatusEvent>(states);
  }
  // The returned reference points into the pair owned by NetworkManager, so it must not be used
  // after another Init replaces that pair. The static_cast holds because the Init call above it
  // names CaptureSocket as the socket type.
  testing_support::CaptureSocket& InitCapture() {
    NetworkManager::Init<online::JsonNetworkService, testing_support::CaptureSocket>(online::ProtocolType::Tcp);
    Listen();
    return static_cast<testing_support::CaptureSocket&>(*NetworkManager::Network()->m_socketService);
  }
  // Values are always stored as strings, and a key given twice keeps the last value.
  static core::JsonObject Body(std::initializer_list<std::pair<const char*, const char*>> members) {
    core::JsonObject o;
    for (auto& [k, v] : members) o.insert_or_assign(k, engine::Value(std::string(v)));
    return o;
  }

  std::vector<std::string> events;
  // Makes the state recorder throw after it has recorded; message recording is unaffected.
  bool throw_on_state = false;
};

TEST_F(NetworkFrontTest, InitBuildsThePairByNameOrType) {
  // The count is taken relative to this point because the fixture has already launched its entry
  // object and the chain need not be empty.
  const std::size_t before = core::ApplicationManager::s_OnApplicationUpdate.Count();
  // With the codec name alone, the socket falls back to SocketService over Tcp, as the checks
  // below pin down.
  NetworkManager::Init("JsonNetworkService");
  ASSERT_NE(dynamic_cast<online::JsonNetworkService*>(NetworkManager::Network()), nullptr);
  auto* socket = dynamic_cast<online::SocketService*>(NetworkManager::Network()->m_socketService.get());
  ASSERT_NE(socket, nullptr);
  EXPECT_EQ(socket->m_protocolType, online::ProtocolType::Tcp);

  NetworkManager::Init<online::JsonNetworkService>(online::ProtocolType::Udp);
  ASSERT_NE(dynamic_cast<online::SocketService*>(NetworkManager::Network()->m_socketService.get()), nullptr);
  EXPECT_EQ(NetworkManager::Network()->m_socketService->m_protocolType, online::ProtocolType::Udp);
  // The second Init replaced the first pair and subscribed once.
  EXPECT_EQ(core::ApplicationManager::s_OnApplicationUpdate.Count(), before + 1);
  EXPECT_THROW(NetworkManager::Init("NoSuchCodec"), engine::Exception);
  // The codec name is valid here, so the exception comes from the second name, which must also
  // resolve to a usable service.
  EXPECT_THROW(NetworkManager::Init("JsonNetworkService", "HomeStatus"), engine::Exception);
}

TEST_F(NetworkFrontTest, MessagesThenStatesInArrivalOrderOnTheMainThread) {
  InitCapture();
  std::thread producer([] {
    for (int i = 0; i < 10; ++i) {
      online::NetWorkMessage m;
      m.m_MessageType = "M" + std::to_string(i);
      NetworkManager::ReceviceMeaasge(std::move(m));
      if (i == 4) NetworkManager::ConnectStatusChange(NetworkState::Connected);
    }
    NetworkManager::ConnectStatusChange(NetworkState::ConnectBreak);
  });
  // Joining before the first frame makes the result repeatable: all ten messages and both states
  // are queued, and the empty `events` shows nothing was dispatched on the producer's thread.
  producer.join();
  EXPECT_TRUE(events.empty());
  Frames(1);
  // Arrival order holds within each kind, not across kinds. Connected was reported right after M4,
  // yet state:0 comes after M9, because one frame dispatches the waiting messages first and then
  // the states.
  EXPECT_EQ(events, (std::vector<std::string>{"M0", "M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8", "M9", "state:0", "state:2"}));
  online::NetWorkMessage untyped;
  NetworkManager::ReceviceMeaasge(untyped);
  Frames(1);
  EXPECT_TRUE(log.Contains("ReceviceMeaasge m_MessageType is null !"));
}

TEST_F(NetworkFrontTest, AThrowingStateHandlerSeesEachStateOnce) {
  InitCapture();
  throw_on_state = true;
  NetworkManager::ConnectStatusChange(NetworkState::Connecting);
  NetworkManager::ConnectStatusChange(NetworkState::Connected);
  // Update is called directly and must not let the handler's exception out; both queued states are
  // recorded by this one call.
  NetworkManager::Update();  // the bus logs the handler's failure; the front goes on with the next state
  EXPECT_EQ(events, (std::vector<std::string>{"state:1", "state:0"}));
  NetworkManager::Update();
  NetworkManager::Update();
  EXPECT_EQ(events, (std::vector<std::string>{"state:1", "state:0"}));  // taken off before dispatch: no repeat
  Frames(1);
  EXPECT_TRUE(log.Contains("DispatchSingleEvent Name: InputNetworkConnectStatusEvent"));
}

TEST_F(NetworkFrontTest, HeartbeatsGoToTheHeartbeatOnly) {
  InitCapture();
  online::NetWorkMessage hb;
  hb.m_MessageType = "HB";
  NetworkManager::ReceviceMeaasge(hb);  // no heartbeat yet: an ordinary message
  Frames(1);
  EXPECT_EQ(events, std::vector<std::string>{"HB"});
  // From here on a message of type HB is counted for the heartbeat and no longer reaches the
  // listeners, so `events` keeps its single earlier entry.
  NetworkManager::InitManualHeartBeat(1000);
  NetworkManager::ReceviceMeaasge(hb);
  NetworkManager::ReceviceMeaasge(hb);
  Frames(1);
  EXPECT_EQ(events, std::vector<std::string>{"HB"});
  // Each successful call uses up one received heartbeat: two arrived, so the third call returns
  // false.
  EXPECT_TRUE(NetworkManager::GetHeartBeatMessage());
  EXPECT_TRUE(NetworkManager::GetHeartBeatMessage());
  EXPECT_FALSE(NetworkManager::GetHeartBeatMessage());
}

TEST_F(NetworkFrontTest, ReplayGateDrainsWithoutDispatching) {
  InitCapture();
  core::IInputProxyBase::SetIsActive(false);
  online::NetWorkMessage m;
  m.m_MessageType = "A";
  NetworkManager::ReceviceMeaasge(m);
  NetworkManager::ConnectStatusChange(NetworkState::Connected);
  Frames(1);
  core::IInputProxyBase::SetIsActive(true);
  // A second frame with the gate open again shows that the closed gate discarded the queued
  // message and state; had they been held back, they would be dispatched now.
  Frames(1);
  EXPECT_TRUE(events.empty());
}

TEST_F(NetworkFrontTest, PooledEventsAreReusedAfterFive) {
  InputNetworkMessageEvent* first = &online::InputNetworkEventProxy::GetMsgEvent();
  first->m_MessgaeType = "kept";
  // One call above plus these four make five, none of the later ones equal to the first; the sixth
  // call wraps round to the first object.
  for (int i = 0; i < 4; ++i) EXPECT_NE(&online::InputNetworkEventProxy::GetMsgEvent(), first);
  InputNetworkMessageEvent* sixth = &online::InputNetworkEventProxy::GetMsgEvent();
  EXPECT_EQ(sixth, first);
  EXPECT_FALSE(sixth->m_content.has_value());
  auto* a = &online::InputNetworkEventProxy::GetConnectMsgEvent(NetworkState::Connected);
  auto* b = &online::InputNetworkEventProxy::GetConnectMsgEvent(NetworkState::Connecting);
  EXPECT_NE(a, b);
  // The state pool wraps after two, so the third call hands back `a` and overwrites its status. A
  // pooled event must therefore not be kept across later calls.
  EXPECT_EQ(&online::InputNetworkEventProxy::GetConnectMsgEvent(NetworkState::FaildToConnect), a);
  EXPECT_EQ(a->m_status, NetworkState::FaildToConnect);
}

TEST_F(NetworkFrontTest, TheTextFormCarriesTheBody) {
  InputNetworkMessageEvent e;
  e.m_MessgaeType = "UserLogin2Client";
  core::JsonObject body = Body({{"Content", "{\"code\":0}"}, {"MT", "UserLogin2Client"}});
  e.SetData(body);
  const std::string text = e.Serialize();
  EXPECT_NE(text.find("m_content"), std::string::npos);
  ASSERT_TRUE(e.m_content.has_value());

  InputNetworkMessageEvent rebuilt;
  // Only the text is copied, so Data() has to rebuild the body from m_content.
  rebuilt.m_content = e.m_content;
  EXPECT_EQ(rebuilt.Data().at("Content").As<std::string>(), "{\"code\":0}");
  EXPECT_EQ(rebuilt.Data().at("MT").As<std::string>(), "UserLogin2Client");
  // The event key does not come from the body: MT is present there, but m_MessgaeType was never
  // set on this object.
  EXPECT_EQ(rebuilt.GetEventKey(), "");
  InputNetworkConnectStatusEvent status;
  EXPECT_EQ(status.m_status, NetworkState::ConnectBreak);
}

TEST_F(NetworkFrontTest, SendsNeedAConnectionAndAType) {
  auto& socket = InitCapture();
  core::JsonObject body = Body({{"MT", "Ping2Server"}});
  NetworkManager::SendMessage(body);
  EXPECT_TRUE(socket.sent.empty());
  EXPECT_TRUE(log.Contains("socket 未连接！"));
  NetworkManager::Connect();
  // The capture socket counts as connected straight after Connect, so no frame is needed before
  // sending.
  NetworkManager::SendMessage(body);
  core::JsonObject untyped = Body({{"a", "b"}});
  NetworkManager::SendMessage(untyped);
  EXPECT_TRUE(log.Contains("NetworkManager SendMessage Error ：消息没有加 MT 字段！"));
  core::JsonObject other = Body({{"x", "1"}});
  NetworkManager::SendMessage("Other2Server", other);
  // Two of the four sends get through: the one before Connect and the one without MT leave nothing
  // here. The overload with a type appends MT after the existing members, and each frame ends in
  // "&".
  EXPECT_EQ(socket.sent, (std::vector<std::string>{"{\"MT\":\"Ping2Server\"}&", "{\"x\":\"1\",\"MT\":\"Other2Server\"}&"}));
  NetworkManager::DisConnect();
  EXPECT_TRUE(log.Contains("断开连接"));
  EXPECT_FALSE(NetworkManager::IsConnect());
}

TEST_F(NetworkFrontTest, AThrowingMessageHandlerIsLoggedWithItsSecretsMasked) {
  InitCapture();
  core::InputEventHandle<InputNetworkMessageEvent> failing;
  failing.Add([](InputNetworkMessageEvent&) { throw std::runtime_error("boom"); });
  // This listener is keyed to "Bad", while the recorder from Listen hears both types. Both entries
  // in `events` show that the throw stops neither the recorder nor the next message.
  core::InputManager::AddListener<InputNetworkMessageEvent>("Bad", failing);
  online::NetWorkMessage m;
  m.m_MessageType = "Bad";
  m.m_data = Body({{"MT", "Bad"}, {"token", "abc123"}});
  NetworkManager::ReceviceMeaasge(m);
  online::NetWorkMessage next;
  next.m_MessageType = "Next";
  NetworkManager::ReceviceMeaasge(next);
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"Bad", "Next"}));
  EXPECT_FALSE(log.Contains("abc123"));
}

TEST_F(NetworkFrontTest, AgainstTheFakeServerOverTcpAndKcp) {
  for (bool kcp : {false, true}) {
    SCOPED_TRACE(kcp ? "KCP" : "TCP");
    fakeserver::Options options;
    options.tcp = !kcp;
    options.kcp = kcp;
    fakeserver::FakeGameServer server(options);
    server.SetHandler([](const fakeserver::Request& r) -> std::vector<std::string> {
      // Reads n as a JSON string and writes it back as a bare number: "7" in the request gives
      // {"MT":"Pong","n":7}. as_string() relies on Body storing strings.
      return {"{\"MT\":\"Pong\",\"n\":" + std::string(r.object.at("n").as_string()) + "}"};
    });
    // The fixture lives through both passes, so the Tcp events must go before the Kcp pass checks
    // its first entry.
    events.clear();
    if (kcp) {
      NetworkManager::Init<online::JsonNetworkService, online::KCPService>(online::ProtocolType::Udp);
    } else {
      NetworkManager::Init<online::JsonNetworkService, online::SocketService>(online::ProtocolType::Tcp);
    }
    Listen();
    NetworkManager::SetServer("127.0.0.1", kcp ? server.UdpPort() : server.TcpPort());
    NetworkManager::Connect();
    ASSERT_TRUE(FramesUntil([] { return NetworkManager::IsConnect(); }));
    core::JsonObject ping = Body({{"n", "7"}});
    NetworkManager::SendMessage("Ping", ping);
    ASSERT_TRUE(FramesUntil([&] { return std::find(events.begin(), events.end(), "Pong") != events.end(); }));
    EXPECT_EQ(events.front(), "state:1");
    NetworkManager::DisConnect();
    Frames(1);
    EXPECT_EQ(events.back(), "state:2");
    NetworkManager::Dispose();
    // Drops this pass's listeners; otherwise the next Listen would add a second recorder and each
    // event would be recorded twice.
    core::InputManager::Clear();
  }
}

TEST_F(NetworkFrontTest, TheFakeServersFaultsReachTheGameAsTheRulesSay) {
  fakeserver::Options options;
  options.msgCode = true;
  fakeserver::FakeGameServer server(options);
  NetworkManager::Init<online::JsonNetworkService, online::SocketService>(online::ProtocolType::Tcp);
  Listen();
  NetworkManager::SetServer("127.0.0.1", server.TcpPort());
  NetworkManager::Connect();
  // Waits for both ends, since the client may report a connection before the server has counted
  // it, and Push needs a connection to write to.
  ASSERT_TRUE(FramesUntil([&] { return NetworkManager::IsConnect() && server.ConnectionCount() == 1; }));
  auto count = [&](const std::string& type) { return std::count(events.begin(), events.end(), type); };

  fakeserver::Knobs knobs;
  knobs.replay = true;  // every frame twice: the copy's MsgCode is behind, so it is dropped
  server.SetKnobs(knobs);
  server.Push("{\"MT\":\"Replayed\"}");
  // The first copy carries code 0 and moves the expected code to 1; the second copy still carries
  // 0, which produces exactly this log line.
  ASSERT_TRUE(FramesUntil([&] { return log.Contains("MsgCode error currentCode 1 server code 0"); }));
  EXPECT_EQ(count("Replayed"), 1);

  // Resetting the knobs first keeps the faults apart, so each step tests one rule.
  knobs = {};
  knobs.corrupt = true;
  server.SetKnobs(knobs);
  server.Push("{\"MT\":\"Corrupt\",\"pad\":\"0123456789\"}");
  ASSERT_TRUE(FramesUntil([&] { return log.Contains("Message error ->"); }));
  EXPECT_EQ(count("Corrupt"), 0);

  knobs = {};
  knobs.dropEvery = 2;
  knobs.delayMs = 20;
  server.SetKnobs(knobs);
  server.SetHandler([](const fakeserver::Request&) -> std::vector<std::string> { return {"{\"MT\":\"Late\"}"}; });
  core::JsonObject a, b, c;
  for (auto* body : {&a, &b, &c}) NetworkManager::SendMessage("Ask", *body);
  // All three requests must have reached the server before the replies are judged; otherwise a low
  // count could just mean a request was still on its way.
  ASSERT_TRUE(server.WaitForRequests(3, 5s));
  ASSERT_TRUE(FramesUntil([&] { return count("Late") >= 1; }));
  // Gives further replies a few frames to arrive, so that the upper bound below is not met merely
  // by looking too early.
  Frames(5);
  EXPECT_LT(count("Late"), 3);  // the dropped replies never come; the codes jump ahead (logged, taken)
}

TEST_F(NetworkFrontTest, SetServerResolvesHostNames) {
  fakeserver::FakeGameServer server;
  NetworkManager::Init<online::JsonNetworkService, online::SocketService>(online::ProtocolType::Tcp);
  Listen();
  NetworkManager::SetServer("localhost", server.TcpPort());
  // The name is resolved inside SetServer, before Connect is called.
  EXPECT_TRUE(log.Contains("解析域名："));
  NetworkManager::Connect();
  ASSERT_TRUE(FramesUntil([] { return NetworkManager::IsConnect(); }));
  // The .invalid top-level domain is reserved and never resolves, so this fails without depending
  // on the machine's network.
  EXPECT_THROW(NetworkManager::SetServer("no-such-host.invalid", 1), engine::Exception);
}

}  // namespace
