// The stack's receive step, main-thread update and client state machine, single-threaded over a fake
// transport, and the threaded TCP adapter's own contract on loopback.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/reflect/type_registry.h"
#include "peernet/message_dispatcher.h"
#include "peernet/net_custom_serializer.h"
#include "peernet/net_debug.h"
#include "peernet/network_managers.h"
#include "peernet/threaded_tcp_transport.h"
#include "tests/peernet/fake_host.h"
#include "tests/peernet/fake_transport.h"

namespace peernet_test_common {

struct Ping2Both : peernet::INetSerializable {
  std::int32_t value = 0;
  void Serialize(peernet::NetDataWriter& w) const override { w.Put(value); }
  void Deserialize(peernet::NetDataReader& r) override { value = r.GetInt(); }
};
// The tests name this type as the string "Ping2Both" in packets, and the description is what lets
// the registry create it from that name.
BOOST_DESCRIBE_STRUCT(Ping2Both, (peernet::INetSerializable), ())

}  // namespace peernet_test_common

namespace {

using peernet::ENetworkEvent;
using peernet::NetConnectState;
using peernet_test::ErrorLog;
using peernet_test::FakeTransport;
using peernet_test_common::Ping2Both;

// Records the order of what reaches the upper edge.
class RecordingHandler : public peernet::IMessageHandler {
 public:
  RecordingHandler() : IMessageHandler(false) {}
  void DispatchMessage(const peernet::SessionPtr& session, const std::string& msgType,
                       const std::shared_ptr<peernet::INetSerializable>& msgData) override {
    // A message of another type, or a null one, is logged as "-" instead of a value, so an
    // unexpected arrival shows up in the comparison.
    auto p = std::dynamic_pointer_cast<Ping2Both>(msgData);
    log.push_back("msg " + msgType + " " + (p ? std::to_string(p->value) : "-"));
    // Each callback adds one entry to both vectors, so `sessions[i]` is the session that came with
    // `log[i]`.
    sessions.push_back(session);
  }
  void OnConnectedEvent(const peernet::SessionPtr& s) override {
    log.push_back("connect");
    sessions.push_back(s);
  }
  void OnDisconnectedEvent(const peernet::SessionPtr& s, const peernet::EDisconnectInfo&) override {
    log.push_back("disconnect");
    sessions.push_back(s);
  }
  std::vector<std::string> log;
  std::vector<peernet::SessionPtr> sessions;
};

class CommonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must happen before a packet is read, since the receiving side builds the message from its
    // type name.
    engine::TypeRegistry::Instance().Register<Ping2Both>();
    MakeServer(0);
  }
  void MakeServer(int idleTimeoutMs) {
    // The old server goes first because the new one uses the same transport and handler; two
    // servers must not draw events from one queue.
    server.reset();
    config = peernet::ServerConfiguration::NewDefaultConfiguration(transport);
    config->AddMsgSerializer(serializer).AddMessageHander(handler).DisableMultithreading();
    // Set before the manager is built from the configuration, so the server has the wanted limit
    // from its first update.
    config->SetIdleTimeout(idleTimeoutMs);
    server = std::make_unique<peernet::NetworkServerManager>(config);
  }
  // A plain data packet carrying Ping2Both{value}.
  std::vector<std::uint8_t> Packet(std::int32_t value, bool truncated = false) {
    Ping2Both p;
    p.value = value;
    auto body = serializer->Serialize("Ping2Both", &p);
    // Losing the last two bytes leaves the body too short for the four-byte value, while the
    // header in front of it stays intact.
    if (truncated) body.resize(body.size() - 2);
    // These four bytes are the message counter in big-endian order. They follow the five header
    // bytes, so in the finished packet they sit at offsets 5 to 8.
    std::vector<std::uint8_t> contents{0, 0, 0, 1};
    contents.insert(contents.end(), body.begin(), body.end());
    return peernet::MsgPackest::Write2Bytes(peernet::ByteOrder::BigEndian, 0, 0, 0, 0, contents);
  }

  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>(true);
  std::shared_ptr<peernet::NetCustomSerializer> serializer = std::make_shared<peernet::NetCustomSerializer>();
  std::shared_ptr<RecordingHandler> handler = std::make_shared<RecordingHandler>();
  std::shared_ptr<peernet::ServerConfiguration> config;
  std::unique_ptr<peernet::NetworkServerManager> server;
};

TEST_F(CommonTest, DataForAnUnknownConnectionWaitsOutTheRound) {
  ErrorLog errors;
  // The order matters: the data for 5 stands in front of the connect for 6. The unknown id ends
  // the round, so the connect is handled in the second update and not the first.
  transport->Queue(ENetworkEvent::DataEvent, 5, Packet(1));
  transport->Queue(ENetworkEvent::ConnectEvent, 6);
  server->Update(0.016f);
  ASSERT_FALSE(errors.lines.empty());
  EXPECT_EQ(errors.lines[0], "session is null, connectionId :5 is not Connnected");
  EXPECT_TRUE(handler->log.empty());
  server->Update(0.016f);
  EXPECT_EQ(handler->log, (std::vector<std::string>{"connect"}));
}

TEST_F(CommonTest, ConnectAndDisconnectInOneFrameShareTheSession) {
  transport->Queue(ENetworkEvent::ConnectEvent, 7);
  transport->Queue(ENetworkEvent::DataEvent, 7, Packet(42));
  // All three events are taken in during one update, but messages are dispatched after the
  // connection events. That is why the expected log has the disconnect before the message,
  // although the data was queued first.
  transport->Queue(ENetworkEvent::DisconnectEvent, 7);
  std::vector<peernet::SessionPtr> own;
  server->OnPeerConnected.Add(engine::HandlerId{&own, nullptr}, [&](const peernet::SessionPtr& s) { own.push_back(s); });
  server->Update(0.016f);
  EXPECT_EQ(handler->log, (std::vector<std::string>{"connect", "disconnect", "msg Ping2Both 42"}));
  ASSERT_EQ(handler->sessions.size(), 3u);
  EXPECT_EQ(handler->sessions[0], handler->sessions[1]);
  // The message still carries the session after the disconnect was raised, so a handler can tell
  // whose last message it was.
  EXPECT_EQ(handler->sessions[0], handler->sessions[2]);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0], handler->sessions[0]);
}

TEST_F(CommonTest, ABodyThatDoesNotReadDefersTheRestToTheNextFrame) {
  ErrorLog errors;
  transport->Queue(ENetworkEvent::ConnectEvent, 1);
  // This body fails while the messages are being handed out. Packet(2) behind it is held back, not
  // lost, and arrives with the next update.
  transport->Queue(ENetworkEvent::DataEvent, 1, Packet(1, /*truncated=*/true));
  transport->Queue(ENetworkEvent::DataEvent, 1, Packet(2));
  server->Update(0.016f);
  EXPECT_EQ(handler->log, (std::vector<std::string>{"connect"}));
  ASSERT_FALSE(errors.lines.empty());
  // rfind with position 0 tests for a prefix; what follows it in the line is left open.
  EXPECT_EQ(errors.lines.back().rfind("消息序列化失败：", 0), 0u);
  server->Update(0.016f);
  EXPECT_EQ(handler->log.back(), "msg Ping2Both 2");
}

TEST_F(CommonTest, SendsLeaveInOrderWithRisingCountersOnlyInsideUpdate) {
  transport->Queue(ENetworkEvent::ConnectEvent, 3);
  server->Update(0.016f);
  // The server addresses peers by session, so the test takes the one that the connect event
  // delivered.
  const auto session = handler->sessions.at(0);
  Ping2Both a, b;
  a.value = 1;
  b.value = 2;
  server->Send(session, a);
  server->Send(session, b);
  EXPECT_TRUE(transport->sent.empty());  // no threads: nothing moves outside Update
  server->Update(0.016f);
  ASSERT_EQ(transport->sent.size(), 2u);
  // Offset 8 is the lowest byte of the big-endian counter, so it alone shows the values 1 and 2.
  EXPECT_EQ(transport->sent[0].data[8], 1);  // counter bytes 5..8
  EXPECT_EQ(transport->sent[1].data[8], 2);
}

TEST_F(CommonTest, ServerDropsASilentConnection) {
  // Replaces the server from SetUp with one that allows a single millisecond of silence.
  MakeServer(1);
  transport->Queue(ENetworkEvent::ConnectEvent, 9);
  server->Update(0.016f);
  // The first update made the connection known. 300 ms is far beyond the limit of 1 ms, so the
  // next update has to find it overdue.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  server->Update(0.016f);
  ASSERT_EQ(transport->disconnects.size(), 1u);
  EXPECT_EQ(transport->disconnects[0].id, 9);
  EXPECT_EQ(transport->disconnects[0].reason, peernet::EDisconnectReason::Timeout);
}

TEST(NetworkCommon, NullConfigurationThrows) {
  try {
    peernet::NetworkServerManager m(nullptr);
    // Reached when the constructor did not throw; an exception of another type would pass the
    // handler and fail the test as well.
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "NetConfiguration is null ! ");
  }
}

class ClientStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config = peernet::ClientConfiguration::NewDefaultConfiguration(transport);
    config->AddMsgSerializer(std::make_shared<peernet::NetCustomSerializer>()).DisableMultithreading();
    client = std::make_unique<peernet::NetworkClientManager>(config);
    client->Start();
    // Added after Start, so the recorded states begin with what the test itself causes. `states`
    // and `reasons` grow together, one entry per callback.
    client->OnNetConnectStateChange.Add(engine::HandlerId{this, nullptr},
                                        [this](NetConnectState s, const peernet::EDisconnectInfo& i) {
                                          states.push_back(s);
                                          reasons.push_back(i.Reason);
                                        });
  }
  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>(false);
  std::shared_ptr<peernet::ClientConfiguration> config;
  std::unique_ptr<peernet::NetworkClientManager> client;
  std::vector<NetConnectState> states;
  std::vector<peernet::EDisconnectReason> reasons;
};

TEST_F(ClientStateTest, TransitionsRaiseTheCallbackEveryTime) {
  ErrorLog errors;
  EXPECT_FALSE(client->Send(Ping2Both{}));
  EXPECT_EQ(errors.lines.back(), "Client not Connected!");
  // True means that the attempt has started. The state stays Connecting until an update takes in
  // the transport's connect event.
  EXPECT_TRUE(client->Connect("127.0.0.1", 1234));
  EXPECT_EQ(client->ConnectState(), NetConnectState::Connecting);
  // The count is kept so the silent refusal while connecting can be told apart from the one below,
  // which logs a line when already connected.
  const auto before = errors.lines.size();
  EXPECT_FALSE(client->Connect("127.0.0.1", 1234));  // connecting: refused without a line
  EXPECT_EQ(errors.lines.size(), before);
  transport->Queue(ENetworkEvent::ConnectEvent, 1);
  client->Update(0.016f);
  EXPECT_TRUE(client->IsConnected());
  EXPECT_FALSE(client->Connect("127.0.0.1", 1234));
  EXPECT_EQ(errors.lines.back(), "client is connected!");
  transport->Queue(ENetworkEvent::DisconnectEvent, 1, {}, {peernet::EDisconnectReason::Timeout, 0});
  client->Update(0.016f);
  EXPECT_EQ(states, (std::vector<NetConnectState>{NetConnectState::Connecting, NetConnectState::Connected,
                                                  NetConnectState::DisConnected}));
  EXPECT_EQ(reasons.back(), peernet::EDisconnectReason::Timeout);
  client->SetNetConnectState(NetConnectState::DisConnected);  // same state: raised again
  EXPECT_EQ(states.size(), 4u);
}

TEST_F(ClientStateTest, RefusedConnectGoesBackToDisconnected) {
  // The transport refuses at once, so both transitions are raised inside Connect itself and no
  // update is needed to get back to DisConnected.
  transport->connectResult = false;
  EXPECT_FALSE(client->Connect("127.0.0.1", 1));
  EXPECT_EQ(states, (std::vector<NetConnectState>{NetConnectState::Connecting, NetConnectState::DisConnected}));
}

// ---- the threaded TCP adapter ----

bool WaitEvent(peernet::ThreadedTcpTransport& t, peernet::TransportEventData& e, ENetworkEvent type) {
  // Events of other types are taken and thrown away while waiting, so a test has to wait for
  // events in the order they occur. On success `e` holds the matching event.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < deadline) {
    if (t.Receive(e) && e.type == type) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(ThreadedTcpTransport, IdleReceiveGivesAnAllZeroRecordAndClientStartOpensNothing) {
  peernet::ThreadedTcpTransport client(false);
  EXPECT_TRUE(client.Start(0));
  EXPECT_EQ(client.LocalPort(), 0);
  peernet::TransportEventData e;
  // Filled with leftovers first, so the checks below prove that an idle Receive clears the record
  // and does not merely leave it alone.
  e.connectionId = 77;
  e.data = {1};
  EXPECT_FALSE(client.Receive(e));
  // The cleared record has the type DataEvent, so a caller must go by the return value; the type
  // alone looks like an empty data packet.
  EXPECT_EQ(e.type, ENetworkEvent::DataEvent);
  EXPECT_EQ(e.connectionId, 0);
  EXPECT_TRUE(e.data.empty());
  EXPECT_EQ(e.disconnectInfo, peernet::EDisconnectInfo{});
  EXPECT_EQ(e.session, nullptr);
}

TEST(ThreadedTcpTransport, DisconnectReasonsOversizeSendsAndAFailedConnect) {
  peernet::ThreadedTcpTransport server(true);
  server.SetBindAddress("127.0.0.1");
  // Port 0 lets the system choose a free one, so parallel runs do not collide. LocalPort gives the
  // chosen number for the clients.
  ASSERT_TRUE(server.Start(0));
  peernet::ThreadedTcpTransport client(false);
  ASSERT_TRUE(client.Connect("127.0.0.1", server.LocalPort()));
  peernet::TransportEventData c, s;
  ASSERT_TRUE(WaitEvent(client, c, ENetworkEvent::ConnectEvent));
  ASSERT_TRUE(WaitEvent(server, s, ENetworkEvent::ConnectEvent));

  // Up to 16384 bytes arrive; one byte more is refused and reported.
  std::vector<std::uint8_t> limit(16384, 7), over(16385, 7);
  EXPECT_TRUE(client.Send(c.connectionId, limit));
  EXPECT_FALSE(client.Send(c.connectionId, over));
  ASSERT_TRUE(WaitEvent(server, s, ENetworkEvent::DataEvent));
  // The largest packet arrives as one event with its full length: the adapter keeps packet
  // boundaries although TCP itself is a plain byte stream.
  EXPECT_EQ(s.data.size(), 16384u);

  // The client's own reason comes back once; the server side always reports ConnectionFailed.
  EXPECT_TRUE(client.Disconnect(c.connectionId, peernet::EDisconnectReason::Timeout));
  ASSERT_TRUE(WaitEvent(client, c, ENetworkEvent::DisconnectEvent));
  EXPECT_EQ(c.disconnectInfo.Reason, peernet::EDisconnectReason::Timeout);
  ASSERT_TRUE(WaitEvent(server, s, ENetworkEvent::DisconnectEvent));
  EXPECT_EQ(s.disconnectInfo.Reason, peernet::EDisconnectReason::ConnectionFailed);

  // The same two objects are used again, so a transport must accept a new connection after an
  // earlier one ended.
  ASSERT_TRUE(client.Connect("127.0.0.1", server.LocalPort()));
  ASSERT_TRUE(WaitEvent(client, c, ENetworkEvent::ConnectEvent));
  ASSERT_TRUE(WaitEvent(server, s, ENetworkEvent::ConnectEvent));
  EXPECT_TRUE(server.Disconnect(s.connectionId, peernet::EDisconnectReason::Timeout));
  ASSERT_TRUE(WaitEvent(client, c, ENetworkEvent::DisconnectEvent));
  EXPECT_EQ(c.disconnectInfo.Reason, peernet::EDisconnectReason::ConnectionFailed);
  // `s` still describes the second connection, whose id must be above 1 because the first one used
  // up an id.
  EXPECT_GT(s.connectionId, 1);  // ids are not reused

  // A closed port: the attempt starts, then a disconnect event reports the failure.
  const int port = server.LocalPort();
  // The port was read beforehand, since the test needs the number after the listener is gone.
  server.Destroy();
  // Still true on a closed port: a started attempt and an established connection are different
  // things, and the caller learns of the failure through the event.
  ASSERT_TRUE(client.Connect("127.0.0.1", port));
  ASSERT_TRUE(WaitEvent(client, c, ENetworkEvent::DisconnectEvent));
  EXPECT_EQ(c.disconnectInfo.Reason, peernet::EDisconnectReason::ConnectionFailed);
}

}  // namespace
