// The threaded TCP transport on loopback, driven by a peer written from the wire format alone.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "platform/threaded_tcp.h"
#include "tests/peernet/raw_peer.h"
#include "tests/support/no_new_threads.h"

namespace {

using platform::TcpEvent;
using peernet_test::RawPeer;

// Waits for the next event of `type`, skipping others; false on time-out.
bool Next(platform::TcpCommon& t, TcpEvent& e, TcpEvent::Type type, int timeoutMs = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (t.GetNextMessage(e)) {
      if (e.type == type) return true;
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

std::vector<std::uint8_t> Frame(std::uint32_t n, std::uint8_t fill) {
  std::vector<std::uint8_t> f;
  RawPeer::PutU32(f, n);
  f.insert(f.end(), n, fill);
  return f;
}

// Log lines of the engine log, kept for a test to look at.
class LogLines {
 public:
  LogLines() {
    id_ = engine::Debug::AddThreadedHandler([this](const std::string& text, const std::string&, engine::LogType) {
      std::lock_guard lock(lock_);
      lines_.push_back(text);
    });
  }
  ~LogLines() { engine::Debug::RemoveHandler(id_); }
  bool Contains(const std::string& part) const {
    std::lock_guard lock(lock_);
    for (const auto& l : lines_)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::string> lines_;
  engine::LogHandlerId id_ = 0;
};

class ThreadedTcpTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.Start(0, "127.0.0.1")); }
  platform::ThreadedTcpServer server;
  TcpEvent e;
};

TEST_F(ThreadedTcpTest, EveryFrameArrivesInOrderWhateverTheReadBoundaries) {
  RawPeer peer(server.LocalPort());
  ASSERT_TRUE(peer.Connected());
  ASSERT_TRUE(Next(server, e, TcpEvent::Type::Connected));
  const auto id = e.connectionId;
  // Many frames in one write (one read cuts them all), an empty frame, then one split byte by byte.
  std::vector<std::uint8_t> burst;
  for (int i = 0; i < 500; ++i) {
    const auto f = Frame(static_cast<std::uint32_t>(1 + i % 200), static_cast<std::uint8_t>(i));
    burst.insert(burst.end(), f.begin(), f.end());
  }
  const auto empty = Frame(0, 0);
  burst.insert(burst.end(), empty.begin(), empty.end());
  ASSERT_TRUE(peer.SendRaw(burst));
  const auto split = Frame(16384, 0x5a);  // the largest frame allowed
  for (std::uint8_t b : split) ASSERT_TRUE(peer.SendRaw({b}));
  for (int i = 0; i < 500; ++i) {
    ASSERT_TRUE(Next(server, e, TcpEvent::Type::Data)) << i;
    EXPECT_EQ(e.connectionId, id);
    ASSERT_EQ(e.data.size(), static_cast<std::size_t>(1 + i % 200)) << i;
    EXPECT_EQ(e.data.front(), static_cast<std::uint8_t>(i));
  }
  ASSERT_TRUE(Next(server, e, TcpEvent::Type::Data));
  EXPECT_TRUE(e.data.empty());
  ASSERT_TRUE(Next(server, e, TcpEvent::Type::Data));
  EXPECT_EQ(e.data, std::vector<std::uint8_t>(16384, 0x5a));
}

TEST_F(ThreadedTcpTest, AFrameAboveTheLimitClosesThatConnectionAlone) {
  RawPeer good(server.LocalPort());
  RawPeer bad(server.LocalPort());
  ASSERT_TRUE(Next(server, e, TcpEvent::Type::Connected));
  ASSERT_TRUE(Next(server, e, TcpEvent::Type::Connected));
  ASSERT_TRUE(bad.SendRaw({0x00, 0x00, 0x40, 0x01, 1, 2, 3}));  // 16385 bytes announced
  EXPECT_TRUE(bad.ClosedByPeer());
  ASSERT_TRUE(Next(server, e, TcpEvent::Type::Disconnected));
  ASSERT_TRUE(good.SendFrame({7}));
  ASSERT_TRUE(Next(server, e, TcpEvent::Type::Data));
  EXPECT_EQ(e.data, std::vector<std::uint8_t>{7});
  EXPECT_EQ(server.ConnectionCount(), 1);
  EXPECT_FALSE(server.Send(e.connectionId, std::vector<std::uint8_t>(16385)));  // refused, not cut
}

TEST(ThreadedTcpLimits, ConnectionsBeyondTheCapAreRefusedWithALogLine) {
  LogLines log;
  platform::ThreadedTcpServer server({.MaxConnections = 2});
  ASSERT_TRUE(server.Start(0, "127.0.0.1"));
  TcpEvent e;
  std::optional<RawPeer> a(std::in_place, server.LocalPort());
  RawPeer b(server.LocalPort());
  ASSERT_TRUE(Next(server, e, TcpEvent::Type::Connected));
  ASSERT_TRUE(Next(server, e, TcpEvent::Type::Connected));
  RawPeer refused(server.LocalPort());
  EXPECT_TRUE(refused.ClosedByPeer());
  EXPECT_TRUE(log.Contains("refused: 2 connections open, the limit"));
  EXPECT_FALSE(server.GetNextMessage(e));  // a refused peer is never announced
  // Room again once one has gone.
  a.reset();
  ASSERT_TRUE(Next(server, e, TcpEvent::Type::Disconnected));
  RawPeer later(server.LocalPort());
  ASSERT_TRUE(Next(server, e, TcpEvent::Type::Connected));
  EXPECT_FALSE(later.ClosedByPeer(100));
}

// A host that will not give the server another thread: connections are still served, since the
// transport starts no thread per connection (once, that failure escaped the accept loop and ended the
// whole process).
TEST(ThreadedTcpLimits, ConnectionsNeedNoThreadOfTheirOwn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        platform::ThreadedTcpServer server;
        if (!server.Start(0, "127.0.0.1") || !test_support::ForbidNewThreads()) ::_exit(2);
        RawPeer a(server.LocalPort());
        RawPeer b(server.LocalPort());
        TcpEvent e;
        bool ok = Next(server, e, TcpEvent::Type::Connected) && Next(server, e, TcpEvent::Type::Connected);
        ok = ok && b.SendFrame({9}) && Next(server, e, TcpEvent::Type::Data) && e.data == std::vector<std::uint8_t>{9};
        ok = ok && server.Send(e.connectionId, std::vector<std::uint8_t>{8}) && b.ReadFrame().value_or(std::vector<std::uint8_t>{}) == std::vector<std::uint8_t>{8};
        ::_exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ThreadedTcpTest, SendsFromManyThreadsNeverInterleave) {
  RawPeer peer(server.LocalPort());
  ASSERT_TRUE(Next(server, e, TcpEvent::Type::Connected));
  const auto id = e.connectionId;
  constexpr int kThreads = 4;
  constexpr int kFrames = 200;
  std::vector<std::jthread> senders;
  for (int t = 0; t < kThreads; ++t)
    senders.emplace_back([&, t] {
      for (int i = 0; i < kFrames; ++i)
        server.Send(id, std::vector<std::uint8_t>(static_cast<std::size_t>(100 + t * 1000 + i), static_cast<std::uint8_t>(t)));
    });
  int next[kThreads] = {};
  for (int n = 0; n < kThreads * kFrames; ++n) {
    const auto frame = peer.ReadFrame();
    ASSERT_TRUE(frame) << n;
    const int t = frame->front();
    ASSERT_LT(t, kThreads);
    EXPECT_EQ(frame->size(), static_cast<std::size_t>(100 + t * 1000 + next[t]++));
    EXPECT_EQ(std::count(frame->begin(), frame->end(), static_cast<std::uint8_t>(t)), static_cast<long>(frame->size()));
  }
}

// A peer that never reads: the output it leaves unread is bounded, and once the socket has taken
// nothing for the send time-out the connection ends, as a blocking send's time-out would end it.
TEST(ThreadedTcpLimits, APeerThatStopsReadingIsDroppedAfterTheSendTimeOut) {
  platform::ThreadedTcpServer server({.SendTimeoutMs = 200});
  ASSERT_TRUE(server.Start(0, "127.0.0.1"));
  RawPeer deaf(server.LocalPort());
  TcpEvent e;
  ASSERT_TRUE(Next(server, e, TcpEvent::Type::Connected));
  const auto id = e.connectionId;
  const std::vector<std::uint8_t> frame(16384, 1);
  int sent = 0;
  while (sent < 4000 && server.Send(id, frame)) ++sent;  // 64 MB at most
  EXPECT_LT(sent, 4000);
  ASSERT_TRUE(Next(server, e, TcpEvent::Type::Disconnected));
  EXPECT_EQ(e.connectionId, id);
  EXPECT_FALSE(server.Send(id, frame));
}

// A peer that reads late: the sender waits once the unwritten output is at its bound and goes on as
// soon as the peer reads, and every frame arrives, in order, whole.
TEST(ThreadedTcpLimits, ASenderHeldBackByASlowPeerGoesOnOnceItReads) {
  platform::ThreadedTcpServer server;
  ASSERT_TRUE(server.Start(0, "127.0.0.1"));
  RawPeer slow(server.LocalPort());
  TcpEvent e;
  ASSERT_TRUE(Next(server, e, TcpEvent::Type::Connected));
  const auto id = e.connectionId;
  constexpr int kFrames = 1000;  // 16 MB: past the bound and what the sockets hold for a peer that does not read
  std::atomic<int> sent{0};
  std::atomic<bool> failed{false};
  std::jthread sender([&] {
    std::vector<std::uint8_t> frame(16384);
    for (int i = 0; i < kFrames; ++i) {
      std::fill(frame.begin(), frame.end(), static_cast<std::uint8_t>(i));
      if (!server.Send(id, frame)) failed = true;
      ++sent;
    }
  });
  // The peer starts reading once the sender has stopped making progress (or is done): whenever that
  // is, what follows must hold.
  for (int last = -1, still = 0; still < 3 && sent.load() < kFrames;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int now = sent.load();
    still = now == last ? still + 1 : 0;
    last = now;
  }
  for (int i = 0; i < kFrames; ++i) {
    const auto frame = slow.ReadFrame();
    ASSERT_TRUE(frame) << i;
    ASSERT_EQ(frame->size(), 16384u) << i;
    ASSERT_EQ(std::count(frame->begin(), frame->end(), static_cast<std::uint8_t>(i)), 16384) << i;
  }
  sender.join();
  EXPECT_FALSE(failed.load());
  EXPECT_FALSE(server.GetNextMessage(e) && e.type == TcpEvent::Type::Disconnected);
}

TEST(ThreadedTcpClientTest, ConnectsSendsAndReportsEveryEnd) {
  platform::ThreadedTcpServer server;
  ASSERT_TRUE(server.Start(0, "127.0.0.1"));
  TcpEvent e;
  platform::ThreadedTcpClient client;
  for (int round = 0; round < 10; ++round) {
    ASSERT_TRUE(client.Connect("127.0.0.1", server.LocalPort()));
    EXPECT_FALSE(client.Connect("127.0.0.1", server.LocalPort()));  // one at a time
    ASSERT_TRUE(Next(client, e, TcpEvent::Type::Connected)) << round;
    ASSERT_TRUE(Next(server, e, TcpEvent::Type::Connected)) << round;
    const auto id = e.connectionId;
    ASSERT_TRUE(client.Send(std::vector<std::uint8_t>{1, 2, 3}));
    ASSERT_TRUE(Next(server, e, TcpEvent::Type::Data));
    EXPECT_EQ(e.data, (std::vector<std::uint8_t>{1, 2, 3}));
    if (round % 2 == 0) {
      client.Disconnect();
    } else {
      server.Disconnect(id);  // the server's end closes the client's loop by itself
    }
    ASSERT_TRUE(Next(client, e, TcpEvent::Type::Disconnected)) << round;
    ASSERT_TRUE(Next(server, e, TcpEvent::Type::Disconnected)) << round;
  }
  const int port = server.LocalPort();
  server.Stop();
  ASSERT_TRUE(client.Connect("127.0.0.1", port));
  ASSERT_TRUE(Next(client, e, TcpEvent::Type::Disconnected));  // nobody listens: the attempt fails
  EXPECT_FALSE(client.Connected());
}

}  // namespace
