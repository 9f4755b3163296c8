// The heartbeat: interval and time-out from Init, ticks driven by the test (the injected clock), a server
// that answers keeps the link, one that stops is dropped once after 2 x interval + 1000 ms, nothing happens
// while disconnected; and the real threads against the fake server, joined by Dispose.

#include <gtest/gtest.h>

#include "capture_socket.h"
#include "fake_game_server.h"
#include "online/json_network_service.h"
#include "online/socket_service.h"
#include "online_fixture.h"

namespace {

using namespace std::chrono_literals;
using online::HeartBeatBase;
using online::NetworkManager;

class HeartBeatTest : public testing_support::OnlineFixture {
 protected:
  testing_support::CaptureSocket& InitCapture() {
    NetworkManager::Init<online::JsonNetworkService, testing_support::CaptureSocket>(online::ProtocolType::Tcp);
    return static_cast<testing_support::CaptureSocket&>(*NetworkManager::Network()->m_socketService);
  }
  static void ServerBeats() {
    online::NetWorkMessage hb;
    hb.m_MessageType = "HB";
    NetworkManager::ReceviceMeaasge(hb);
  }
  static int Beats(const testing_support::CaptureSocket& s) {
    return static_cast<int>(std::count(s.sent.begin(), s.sent.end(), "{\"MT\":\"HB\"}&"));
  }
};

TEST_F(HeartBeatTest, IntervalAndTimeOut) {
  struct Case {
    int spaceTime;
    float interval, timeout;
  };
  for (const Case c : {Case{-1, 3000, 7000}, Case{1000, 1000, 3000}, Case{0, 0, 1000}}) {
    HeartBeatBase hb;
    hb.InitManual(c.spaceTime);
    EXPECT_EQ(hb.HeatBeatSendSpaceTime(), c.interval);
    EXPECT_EQ(hb.SendCountdown(), c.interval);
    EXPECT_EQ(hb.ReceiveCountdown(), c.timeout);
  }
  HeartBeatBase hb;
  hb.SetHeatBeatSendSpaceTime(-5);
  EXPECT_EQ(hb.HeatBeatSendSpaceTime(), 3000);
  EXPECT_EQ(hb.SendCountdown(), 3000);
}

TEST_F(HeartBeatTest, SendsEveryThirteenTicksWhileConnected) {
  auto& socket = InitCapture();
  HeartBeatBase& hb = NetworkManager::InitManualHeartBeat(3000);
  for (int i = 0; i < 30; ++i) hb.SendTick();
  EXPECT_EQ(Beats(socket), 0);  // not connected: nothing, countdown held
  NetworkManager::Connect();
  for (int i = 0; i < 12; ++i) hb.SendTick();
  EXPECT_EQ(Beats(socket), 0);
  hb.SendTick();
  EXPECT_EQ(Beats(socket), 1);  // the 13th tick
  for (int i = 0; i < 13; ++i) hb.SendTick();
  EXPECT_EQ(Beats(socket), 2);
}

TEST_F(HeartBeatTest, AnsweringServerKeepsTheLinkASilentOneIsDroppedOnce) {
  auto& socket = InitCapture();
  HeartBeatBase& hb = NetworkManager::InitManualHeartBeat(1000);  // time-out 3000 ms: 12 ticks
  NetworkManager::Connect();
  for (int i = 0; i < 100; ++i) {
    if (i % 4 == 0) ServerBeats();  // every second
    hb.ReceiveTick();
  }
  EXPECT_TRUE(NetworkManager::IsConnect());
  ServerBeats();
  hb.ReceiveTick();  // the last beat: 3000 ms to go
  for (int i = 0; i < 11; ++i) hb.ReceiveTick();
  EXPECT_TRUE(NetworkManager::IsConnect());
  hb.ReceiveTick();  // 12 silent ticks
  EXPECT_FALSE(NetworkManager::IsConnect());
  EXPECT_EQ(socket.closes, 1);
  for (int i = 0; i < 100; ++i) hb.ReceiveTick();  // disconnected: no more breaks
  EXPECT_EQ(socket.closes, 1);
  EXPECT_EQ(log.CountStartingWith("HeartBeat Break connect"), 1u);
}

TEST_F(HeartBeatTest, SeveralBeatsInOneTickAreTakenOnePerTick) {
  InitCapture();
  HeartBeatBase& hb = NetworkManager::InitManualHeartBeat(1000);
  NetworkManager::Connect();
  for (int i = 0; i < 5; ++i) ServerBeats();
  for (int i = 0; i < 5; ++i) {
    hb.ReceiveTick();
    EXPECT_EQ(hb.ReceiveCountdown(), 3000);
  }
  hb.ReceiveTick();
  EXPECT_EQ(hb.ReceiveCountdown(), 2750);
}

TEST_F(HeartBeatTest, TheThreadsAgainstTheFakeServer) {
  fakeserver::FakeGameServer server;
  NetworkManager::Init<online::JsonNetworkService, online::SocketService>(online::ProtocolType::Tcp);
  NetworkManager::SetServer("127.0.0.1", server.TcpPort());
  NetworkManager::Connect();
  ASSERT_TRUE(FramesUntil([] { return NetworkManager::IsConnect(); }));
  NetworkManager::InitHeartBeat<HeartBeatBase>(0);  // a beat on every other tick; time-out 1 s
  ASSERT_TRUE(server.WaitFor([&] { return server.HeartbeatsReceived() >= 3; }, 10s));
  EXPECT_TRUE(NetworkManager::IsConnect());

  fakeserver::Knobs silent;
  silent.silent = true;
  server.SetKnobs(silent);
  ASSERT_TRUE(FramesUntil([] { return !NetworkManager::IsConnect(); }, 10s));
  Frames(1);
  EXPECT_TRUE(log.Contains("HeartBeat Break connect"));
  NetworkManager::Dispose();  // joins both threads
  EXPECT_EQ(NetworkManager::HeartBeat(), nullptr);
}

}  // namespace
