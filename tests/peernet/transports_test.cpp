// The whole stack, gzip and RC4 on, over each of the three transports on loopback: connect, a message
// round trip, the keep-alive answer, and a clean stop with the client still connected.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/reflect/type_registry.h"
#include "peernet/auto_reconnect_plugin.h"
#include "peernet/data_type_msg_process_plugin.h"
#include "peernet/keep_alive_plugins.h"
#include "peernet/message_dispatcher.h"
#include "peernet/net_custom_serializer.h"
#include "peernet/network_managers.h"
#include "peernet/reliable_udp_transport.h"
#include "peernet/simple_tcp_transport.h"
#include "peernet/threaded_tcp_transport.h"

namespace peernet_test_transports {

// The message of the round trip, one 32-bit integer. Serialize and Deserialize must put and get
// the same fields in the same order, since nothing else here describes the content.
struct Number2Both : peernet::INetSerializable {
  std::int32_t value = 0;
  void Serialize(peernet::NetDataWriter& w) const override { w.Put(value); }
  void Deserialize(peernet::NetDataReader& r) override { value = r.GetInt(); }
};
// Has to stand in the struct's own namespace, where Boost.Describe looks for it. The member list
// is empty: the value travels through the two methods above.
BOOST_DESCRIBE_STRUCT(Number2Both, (peernet::INetSerializable), ())

}  // namespace peernet_test_transports

namespace {

using peernet_test_transports::Number2Both;

// One transport under test. The port function casts to the concrete class without a check, so it
// may only be given a transport made by the same entry.
struct TransportKind {
  const char* name;
  std::function<std::shared_ptr<peernet::INetworkTransport>(bool isServer)> make;
  std::function<int(peernet::INetworkTransport&)> port;
};

// The position in this list is the test parameter, so the order and the Values list at the
// instantiation have to agree.
std::vector<TransportKind> Kinds() {
  return {
      {"ThreadedTcp",
       [](bool s) {
         auto t = std::make_shared<peernet::ThreadedTcpTransport>(s);
         t->SetBindAddress("127.0.0.1");
         return t;
       },
       [](peernet::INetworkTransport& t) { return static_cast<peernet::ThreadedTcpTransport&>(t).LocalPort(); }},
      {"SimpleTcp",
       [](bool s) {
         auto t = std::make_shared<peernet::SimpleTCPTransport>(s);
         t->SetBindAddress("127.0.0.1");
         return t;
       },
       [](peernet::INetworkTransport& t) { return static_cast<peernet::SimpleTCPTransport&>(t).LocalPort(); }},
      {"ReliableUdp",
       [](bool s) {
         auto t = std::make_shared<peernet::ReliableUdpTransport>(s);
         t->SetBindAddress("127.0.0.1");
         return t;
       },
       [](peernet::INetworkTransport& t) { return static_cast<peernet::ReliableUdpTransport&>(t).LocalPort(); }},
  };
}

class TransportsTest : public ::testing::TestWithParam<int> {};

TEST_P(TransportsTest, RoundTripOverTheWholeStack) {
  // The type is registered before either side sends or receives it.
  engine::TypeRegistry::Instance().Register<Number2Both>();
  const TransportKind kind = Kinds()[static_cast<std::size_t>(GetParam())];
  SCOPED_TRACE(kind.name);

  auto serverTransport = kind.make(true);
  auto serverDispatcher = std::make_shared<peernet::MessageDispatcher>(false);
  auto serverConfig = peernet::ServerConfiguration::NewDefaultConfiguration(serverTransport);
  serverConfig->AddMsgSerializer(std::make_shared<peernet::NetCustomSerializer>()).AddMessageHander(serverDispatcher);
  serverConfig->SetMsgCompress("gzip").EnableEncryption();
  peernet::NetworkServerManager server(serverConfig);
  // Port 0 lets the system choose a free one, so the real number has to be read back from the
  // transport before the client can connect.
  ASSERT_TRUE(server.Start(0));
  const int port = kind.port(*serverTransport);
  ASSERT_GT(port, 0);
  peernet::MessageHandlerDelegate echo;
  // Answers with the value plus one, so a reply cannot be mistaken for the client's own message
  // coming back.
  echo.Add(engine::HandlerId{&server, nullptr}, [&](const peernet::NetMessageData& m) {
    Number2Both reply;
    reply.value = m.GetMessage<Number2Both>()->value + 1;
    server.Send(m.session, reply);
  });
  // Registered before the client connects, so no message can arrive ahead of its handler.
  serverDispatcher->RegisterMsgEvent<Number2Both>(echo);

  auto clientTransport = kind.make(false);
  auto clientDispatcher = std::make_shared<peernet::MessageDispatcher>(false);
  auto clientConfig = peernet::ClientConfiguration::NewDefaultConfiguration(clientTransport);
  clientConfig->AddMsgSerializer(std::make_shared<peernet::NetCustomSerializer>()).AddMessageHander(clientDispatcher);
  // Compression and encryption are set as on the server. Statistics are switched on for the client
  // alone, because the heartbeat check below reads its session's counters, which stay at zero
  // otherwise.
  clientConfig->SetMsgCompress("gzip").EnableEncryption().EnableStatistics();
  auto client = std::make_unique<peernet::NetworkClientManager>(clientConfig);
  client->Start();
  std::vector<int> got;
  peernet::MessageHandlerDelegate onReply;
  onReply.Add(engine::HandlerId{&got, nullptr}, [&](const peernet::NetMessageData& m) { got.push_back(m.GetMessage<Number2Both>()->value); });
  clientDispatcher->RegisterMsgEvent<Number2Both>(onReply);

  // Drives both managers from this thread until the condition holds or five seconds pass. The
  // condition is tested after the updates, so at least one round runs; the short sleep gives the
  // network threads time to work.
  auto pump = [&](const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      server.Update(0.016f);
      client->Update(0.016f);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  };
  ASSERT_TRUE(client->Connect("127.0.0.1", port));
  ASSERT_TRUE(pump([&] { return client->IsConnected(); }));
  for (int i = 0; i < 10; ++i) {
    Number2Both n;
    n.value = i * 10;
    ASSERT_TRUE(client->Send(n));
  }
  ASSERT_TRUE(pump([&] { return got.size() == 10; }));
  // Compares by position: 0, 10, ... 90 must come back as 1, 11, ... 91 in the order sent, over
  // the UDP transport too.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)], i * 10 + 1);

  // A heartbeat ask straight to the transport comes back as an answer counted on the client.
  const std::vector<std::uint8_t> ask{0, 1, 0, 0, 0};
  ASSERT_TRUE(client->Sendbytes(client->GetSession(), ask));
  // Asks for more than zero rather than exactly one, as the default client configuration has a
  // heartbeat plug-in whose own asks may be answered as well.
  ASSERT_TRUE(pump([&] { return client->GetSession()->Statistics()->ReceiveHeatBeatPackets.load() > 0; }));

  // Destroyed here by hand, while the server still runs and the vector its handler writes to still
  // exists.
  client.reset();  // stops with the connection up: every thread joined
  server.Stop();
}

// Each number is an index into Kinds(), so a new transport needs its index added here. The entry's
// name becomes the test's suffix and must therefore be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Each, TransportsTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(Kinds()[static_cast<std::size_t>(info.param)].name); });

}  // namespace

namespace {

// A server that never answers heartbeats: the client, driven frame by frame, drops the connection with
// Timeout after its fifth unanswered expiry and its reconnect plug-in takes over.
TEST(HeartbeatLoss, SilentServerIsDroppedWithTimeoutAndReconnectStarts) {
  auto serverTransport = std::make_shared<peernet::ThreadedTcpTransport>(true);
  serverTransport->SetBindAddress("127.0.0.1");
  // Built directly rather than with NewDefaultConfiguration as in the test above, so that the
  // message plug-in is the only one added here.
  auto serverConfig = std::make_shared<peernet::ServerConfiguration>(serverTransport);
  serverConfig->AddPlugin(std::make_shared<peernet::DataTypeMsgProcessPlugin>());  // no heartbeat answers
  peernet::NetworkServerManager server(serverConfig);
  ASSERT_TRUE(server.Start(0));

  auto clientTransport = std::make_shared<peernet::ThreadedTcpTransport>(false);
  auto clientConfig = peernet::ClientConfiguration::NewDefaultConfiguration(clientTransport);
  clientConfig->EnableReconnect().DisableMultithreading();
  // The lookup gives a base pointer; if another kind of plug-in were found, the cast would give
  // null and the next line would stop the test.
  auto* heart = dynamic_cast<peernet::NetHeartBeatPingPlugin*>(clientConfig->GetPlugin(2));
  ASSERT_NE(heart, nullptr);
  heart->SetheatBeatTime(100);
  peernet::NetworkClientManager client(clientConfig);
  client.Start();
  std::vector<peernet::EDisconnectReason> reasons;
  client.OnNetConnectStateChange.Add(engine::HandlerId{&reasons, nullptr},
                                     [&](peernet::NetConnectState s, const peernet::EDisconnectInfo& i) {
                                       // Other state changes pass through here too and are left
                                       // out, so the vector holds one entry for each reported
                                       // disconnection.
                                       if (s == peernet::NetConnectState::DisConnected) reasons.push_back(i.Reason);
                                     });
  ASSERT_TRUE(client.Connect("127.0.0.1", serverTransport->LocalPort()));
  int frames = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Ends at the first disconnection, so the checks below see the state right after the drop,
  // before further updates can move the reconnect on.
  while (reasons.empty() && std::chrono::steady_clock::now() < deadline) {
    server.Update(0.2f);
    // The frame time is passed in, not measured: 200 ms are counted for about 2 ms of sleep, so
    // the timeout comes far sooner than in real time.
    client.Update(0.2f);  // 200 ms of heartbeat countdown per frame
    // Counts only frames that end connected, which leaves out the wait for the connection and a
    // frame that ends with it dropped.
    if (client.IsConnected()) ++frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons[0], peernet::EDisconnectReason::Timeout);
  EXPECT_GE(frames, 9);  // five expiries of 100 ms, counted down 200 ms a frame
  auto* reconnect = dynamic_cast<peernet::AutoReconnectPlugin*>(clientConfig->GetPlugin(99));
  ASSERT_NE(reconnect, nullptr);
  EXPECT_TRUE(reconnect->IsReconnecting());
  // The client stops first, with its reconnect still under way, and only then the server it would
  // try to reach.
  client.Stop();
  server.Stop();
}

}  // namespace
