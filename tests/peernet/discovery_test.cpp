// LAN discovery on loopback: the one "interface" is 127.0.0.1, the responder is bound to it and the
// probe target is that address, so nothing leaves the host.

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <thread>

#include "peernet/json_reflect_utils.h"
#include "peernet/lan_discovery.h"
#include "platform/udp_socket.h"

namespace {

using peernet::DiscoveryPeerManager;
using peernet::NetworkInfo;
using peernet::RemoteDeviceInfo;
using peernet::RemoteTagetInfo;

RemoteDeviceInfo Info(const std::string& name) {
  RemoteDeviceInfo i;
  i.appName = name;
  i.appVersion = "1.0";
  i.deviceName = "host";
  i.deviceModel = "model";
  i.platform = 13;
  return i;
}

std::string Json(const RemoteDeviceInfo& info) { return *peernet::JsonReflectUtils::ToJson(info); }

// Sends `probe` to the responder and gives its answer, if any.
std::optional<std::string> Ask(int port, const std::string& probe) {
  platform::UdpSocket s;
  if (!s.Open("127.0.0.1", 0)) return std::nullopt;
  s.SendTo("127.0.0.1", port, std::vector<std::uint8_t>(probe.begin(), probe.end()));
  auto d = s.Receive(300);
  if (!d) return std::nullopt;
  return std::string(d->data.begin(), d->data.end());
}

class DiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override { peernet::RegisterDiscoveryTypes(); }
};

TEST_F(DiscoveryTest, DescriptionJsonAndEquality) {
  auto a = Info("Planet");
  a.otherData["ServerVersion"] = "0.3.0";
  EXPECT_EQ(Json(a),
            R"({"appName":"Planet","appVersion":"1.0","deviceName":"host","deviceModel":"model","platform":13,)"
            R"("otherData":{"ServerVersion":"0.3.0"}})");
  auto b = Info("Planet");
  EXPECT_EQ(a, b);  // otherData does not count
  EXPECT_EQ(a.Hash(), b.Hash());
  b.deviceModel = "other";
  EXPECT_FALSE(a == b);
  RemoteTagetInfo t(a);
  t.address = "127.0.0.1";
  t.port = 9123;
  EXPECT_EQ(t.ToString(), "Name:Planet Ip:127.0.0.1, port:9123");
  EXPECT_EQ(t.GetIPAddress(), "127.0.0.1");
}

TEST_F(DiscoveryTest, ResponderAnswersOnlyTheExactProbe) {
  peernet::UDPDiscoverServer server;
  ASSERT_TRUE(server.Start(0, "hello", "127.0.0.1"));
  const int port = server.LocalPort();
  EXPECT_EQ(Ask(port, "UDPDiscover"), "hello");
  EXPECT_EQ(Ask(port, "udpdiscover"), std::nullopt);
  EXPECT_EQ(Ask(port, "UDPDiscover "), std::nullopt);
  server.Close();
  EXPECT_EQ(Ask(port, "UDPDiscover"), std::nullopt);
}

TEST_F(DiscoveryTest, NoInterfacesMeansNoProbers) {
  DiscoveryPeerManager manager(std::vector<NetworkInfo>{});
  manager.Start(9123);
  EXPECT_EQ(manager.ProberCount(), 0u);
  // The host's own list never holds a loopback address.
  for (const auto& n : peernet::NetUtils::GetAllLocalNetworks()) EXPECT_NE(n.IPAddress.rfind("127.", 0), 0u);
}

TEST_F(DiscoveryTest, InterfaceTypesSplitTheHostsListWithoutLosingAnAddress) {
  using T = peernet::NetworkInterfaceType;
  struct Case {
    int linkType;
    bool wireless;
    T type;
  };
  const Case cases[] = {{1, false, T::Ethernet},  {1, true, T::Wireless80211}, {801, false, T::Wireless80211},
                        {772, false, T::Loopback}, {512, false, T::Ppp},        {65534, false, T::Tunnel},
                        {768, false, T::Tunnel},   {776, false, T::Tunnel},     {32, false, T::Unknown}};
  for (const auto& c : cases) EXPECT_EQ(platform::ClassifyInterface(c.linkType, c.wireless), c.type) << c.linkType;

  // Every address of the host's list is in exactly one type's list.
  const auto all = peernet::NetUtils::GetAllLocalNetworks();
  std::vector<std::string> joined;
  for (T t : {T::Unknown, T::Ethernet, T::Wireless80211, T::Loopback, T::Tunnel, T::Ppp})
    for (const auto& n : peernet::NetUtils::GetAllLocalNetworks(t)) joined.push_back(n.IPAddress);
  std::vector<std::string> expected;
  for (const auto& n : all) expected.push_back(n.IPAddress);
  std::sort(joined.begin(), joined.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(joined, expected);
  EXPECT_TRUE(peernet::NetUtils::GetAllLocalNetworks(T::Loopback).empty());
}

// The manager's bookkeeping, fed answers straight from a responder on loopback.
class PeerManagerTest : public DiscoveryTest {
 protected:
  void SetUp() override {
    DiscoveryTest::SetUp();
    manager.OnServerDiscover.Add(engine::HandlerId{this, nullptr}, [this](const RemoteTagetInfo& t) { found.push_back(t); });
    manager.OnServerLoseFind.Add(engine::HandlerId{this, nullptr}, [this](const RemoteTagetInfo& t) { lost.push_back(t); });
  }
  void StartServer(const RemoteDeviceInfo& info) {
    ASSERT_TRUE(server.Start(0, Json(info), "127.0.0.1"));
    manager.Start(server.LocalPort());
  }
  // Frames of `dt` until `done` or about 5 s.
  bool Frames(const std::function<bool()>& done, float dt = 0.02f, int limit = 500) {
    for (int i = 0; i < limit; ++i) {
      manager.Update(dt);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  DiscoveryPeerManager manager{std::vector<NetworkInfo>{{"127.0.0.1", "255.0.0.0"}}};
  peernet::UDPDiscoverServer server;
  std::vector<RemoteTagetInfo> found, lost;
};

TEST_F(PeerManagerTest, FindsAServerOnLoopbackAndLosesItAfterTheTimeOut) {
  manager.SetBroadcastAddress("127.0.0.1");  // unicast on loopback: the same path as a broadcast answer
  StartServer(Info("Console"));
  ASSERT_EQ(manager.ProberCount(), 1u);
  ASSERT_TRUE(Frames([&] { return !found.empty(); }));
  EXPECT_EQ(found[0].info.appName, "Console");
  EXPECT_EQ(found[0].address, "127.0.0.1");
  EXPECT_EQ(found[0].port, server.LocalPort());
  EXPECT_EQ(manager.GetDiscoverPeers().size(), 1u);

  server.Close();
  // Lost by the first frame whose remaining time is at or below 0: 3 s of frames of 0.5 s each.
  int frames = 0;
  ASSERT_TRUE(Frames([&] { return ++frames, !lost.empty(); }, 0.5f));
  EXPECT_GE(frames, 7);
  EXPECT_LE(frames, 9);
  EXPECT_TRUE(manager.GetDiscoverPeers().empty());
  manager.Close();
}

TEST_F(PeerManagerTest, OtherDataAloneKeepsTheEntryAndTimeOutAppliesToLaterAnswers) {
  manager.SetBroadcastAddress("127.0.0.1");
  auto info = Info("Console");
  StartServer(info);
  ASSERT_TRUE(Frames([&] { return !found.empty(); }));
  manager.SetTimeOut(5);
  EXPECT_LE(manager.GetDiscoverPeers()[0].timeOut, 3.0f);
  server.Close();
  info.otherData["MinClientVersion"] = "0.2.0";
  ASSERT_TRUE(server.Start(found[0].port, Json(info), "127.0.0.1"));
  ASSERT_TRUE(Frames([&] { return manager.GetDiscoverPeers()[0].timeOut > 3.0f; }, 0.0f));
  EXPECT_EQ(found.size(), 1u);  // the same entry, refreshed with the new time-out
  EXPECT_TRUE(lost.empty());
  manager.Close();
}

TEST_F(PeerManagerTest, AnAnswerThatIsNotADescriptionIsDropped) {
  manager.SetBroadcastAddress("127.0.0.1");
  ASSERT_TRUE(server.Start(0, "{not json", "127.0.0.1"));
  manager.Start(server.LocalPort());
  Frames([] { return false; }, 0.0f, 100);  // a second: the prober asks and is answered
  EXPECT_TRUE(found.empty());
  manager.Close();
}

}  // namespace
