// The reliable-UDP adapter over ENet on loopback: the connect key handshake, data both ways and the
// disconnect reasons.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "peernet/reliable_udp_transport.h"

namespace {

using peernet::ENetworkEvent;
using peernet::ReliableUdpTransport;
using peernet::TransportEventData;

// Polls both ends until `end` yields an event of `type` (others are kept in `seen`).
bool Wait(ReliableUdpTransport& end, ReliableUdpTransport& other, ENetworkEvent type, TransportEventData& out,
          std::vector<TransportEventData>* otherSeen = nullptr, int ms = 3000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < deadline) {
    TransportEventData e;
    // ENet has no thread of its own and moves a handshake or delivery forward only while a host is
    // serviced, so the other end is polled in each round too.
    while (other.Receive(e))
      if (otherSeen) otherSeen->push_back(e);
    // An event of another type from `end` is passed over and the wait goes on; otherSeen collects
    // only what `other` yields. On success `out` holds the matching event.
    if (end.Receive(out) && out.type == type) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Both addresses are set before a test calls Start, which keeps the traffic on loopback.
struct Pair {
  Pair() {
    server.SetBindAddress("127.0.0.1");
    client.SetBindAddress("127.0.0.1");
  }
  ReliableUdpTransport server{true};
  ReliableUdpTransport client{false};
};

TEST(ReliableUdpTransport, KeyedConnectDataBothWaysAndReasons) {
  Pair p;
  // Port 0 lets the system choose a free port, which LocalPort then reports for the connect call.
  ASSERT_TRUE(p.server.Start(0));
  ASSERT_TRUE(p.client.Start(0));
  EXPECT_EQ(p.server.BroadcastKey(), 40283);
  ASSERT_TRUE(p.client.Connect("127.0.0.1", p.server.LocalPort()));
  TransportEventData s, c;
  ASSERT_TRUE(Wait(p.server, p.client, ENetworkEvent::ConnectEvent, s));
  ASSERT_TRUE(Wait(p.client, p.server, ENetworkEvent::ConnectEvent, c));
  EXPECT_EQ(s.disconnectInfo, peernet::EDisconnectInfo{});

  // Each end sends with the connection id from its own latest event: the client uses c, the server
  // s.
  ASSERT_TRUE(p.client.Send(c.connectionId, std::vector<std::uint8_t>{0, 1, 0, 0, 0}));
  ASSERT_TRUE(Wait(p.server, p.client, ENetworkEvent::DataEvent, s));
  EXPECT_EQ(s.data, (std::vector<std::uint8_t>{0, 1, 0, 0, 0}));
  ASSERT_TRUE(p.server.Send(s.connectionId, std::vector<std::uint8_t>{0, 2, 0, 0, 0}));
  ASSERT_TRUE(Wait(p.client, p.server, ENetworkEvent::DataEvent, c));
  EXPECT_EQ(c.data, (std::vector<std::uint8_t>{0, 2, 0, 0, 0}));

  // An id that belongs to no connection gives false from both calls, not an exception.
  EXPECT_FALSE(p.server.Send(999, std::vector<std::uint8_t>{1}));
  EXPECT_FALSE(p.server.Disconnect(999, peernet::EDisconnectReason::Timeout));

  ASSERT_TRUE(p.client.Disconnect(c.connectionId, peernet::EDisconnectReason::DisconnectPeerCalled));
  // The server may report the disconnect while the test is still waiting for the client's event,
  // so its events are kept here; the test waits for the server only if none came.
  std::vector<TransportEventData> serverSeen;
  ASSERT_TRUE(Wait(p.client, p.server, ENetworkEvent::DisconnectEvent, c, &serverSeen));
  EXPECT_EQ(c.disconnectInfo.Reason, peernet::EDisconnectReason::DisconnectPeerCalled);
  if (serverSeen.empty()) ASSERT_TRUE(Wait(p.server, p.client, ENetworkEvent::DisconnectEvent, s));
  else s = serverSeen.back();
  EXPECT_EQ(s.type, ENetworkEvent::DisconnectEvent);
  // The side that disconnects sees the reason it passed, while the other side sees
  // RemoteConnectionClose.
  EXPECT_EQ(s.disconnectInfo.Reason, peernet::EDisconnectReason::RemoteConnectionClose);
  EXPECT_FALSE(p.server.Send(s.connectionId, std::vector<std::uint8_t>{1}));  // gone from the connected peers
}

TEST(ReliableUdpTransport, AWrongKeyIsRefusedBeforeTheServerReportsAnything) {
  Pair p;
  // Only the client's key changes, so the two ends no longer agree. The client is told
  // ConnectionRejected.
  p.client.SetConnectKey("NotTheKey");
  ASSERT_TRUE(p.server.Start(0));
  ASSERT_TRUE(p.client.Start(0));
  ASSERT_TRUE(p.client.Connect("127.0.0.1", p.server.LocalPort()));
  std::vector<TransportEventData> serverSeen;
  TransportEventData c;
  ASSERT_TRUE(Wait(p.client, p.server, ENetworkEvent::DisconnectEvent, c, &serverSeen));
  EXPECT_EQ(c.disconnectInfo.Reason, peernet::EDisconnectReason::ConnectionRejected);
  TransportEventData e;
  // About 50 more milliseconds of polling give a late server event the chance to show up before
  // the list is checked for emptiness.
  for (int i = 0; i < 50; ++i) {
    while (p.server.Receive(e)) serverSeen.push_back(e);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(serverSeen.empty());
}

TEST(ReliableUdpTransport, IdleReceiveAndUnstartedCallsAreHarmless) {
  ReliableUdpTransport t(false);
  TransportEventData e;
  // A leftover value makes the reset visible: a Receive that finds nothing must still put the id
  // back to 0.
  e.connectionId = 5;
  EXPECT_FALSE(t.Receive(e));
  EXPECT_EQ(e.connectionId, 0);
  // Without Start, Connect and Send return false.
  EXPECT_FALSE(t.Connect("127.0.0.1", 1));
  EXPECT_FALSE(t.Send(1, std::vector<std::uint8_t>{1}));
}

}  // namespace
