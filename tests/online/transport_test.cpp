// The transports against the fake server on loopback: connection states in their order, a refused port,
// reconnecting, a server that closes, chunking of split and coalesced writes, plain UDP datagrams, and
// KCP messages whole on the main thread through a lossy relay and across a clock wrap.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "fake_game_server.h"
#include "online/kcp_service.h"
#include "online/socket_service.h"
#include "online_fixture.h"

namespace {

using namespace std::chrono_literals;
using online::NetworkState;

// Wires a transport to thread-safe lists of states and received chunks.
struct Probe {
  // The callbacks can run on the transport's own threads while the test reads, so both lists are
  // touched only under this lock.
  std::mutex lock;
  std::vector<NetworkState> states;
  std::vector<std::string> chunks;

  void Attach(online::SocketBase& s) {
    s.m_connectStatusCallback = [this](NetworkState st) {
      std::lock_guard g(lock);
      states.push_back(st);
    };
    s.m_byteCallBack = [this](std::span<const std::uint8_t> d, int& offset, int length) {
      std::lock_guard g(lock);
      // The bytes are copied because the span is a view of a buffer this probe does not own. Only
      // the part from offset up to offset plus length is the new data.
      chunks.emplace_back(d.begin() + offset, d.begin() + offset + length);
      offset = 0;
    };
  }
  // Returns a copy, so a test can compare the list while further states come in.
  std::vector<NetworkState> States() {
    std::lock_guard g(lock);
    return states;
  }
  std::vector<std::string> Chunks() {
    std::lock_guard g(lock);
    return chunks;
  }
  // TCP may cut the stream anywhere, so tests that care about content compare the joined bytes and
  // not the single chunks.
  std::string Joined() {
    std::string all;
    for (const auto& c : Chunks()) all += c;
    return all;
  }
  bool Wait(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline && !condition()) std::this_thread::sleep_for(1ms);
    // Asked once more after the deadline, so a condition that became true during the last sleep
    // still counts.
    return condition();
  }
};

// Only a view: the string has to live until the call that takes it returns, which a temporary in
// the same expression does.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A loopback port that nothing listens on.
int ClosedPort(int type) {
  // Binding with port 0 lets the system pick a free port. Its number is read back and the socket
  // closed, so the port is known and has no listener.
  const int fd = ::socket(AF_INET, type, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

class TransportTest : public testing_support::OnlineFixture {};

TEST_F(TransportTest, TcpStatesInOrder) {
  fakeserver::FakeGameServer server;
  online::SocketService socket;
  socket.m_protocolType = online::ProtocolType::Tcp;
  Probe probe;
  probe.Attach(socket);
  socket.SetIPAddress("127.0.0.1", server.TcpPort());
  socket.Connect();
  // The states arrive from the connecting thread, so the test waits for their number before it
  // compares their order.
  ASSERT_TRUE(probe.Wait([&] { return probe.States().size() == 2; }));
  EXPECT_EQ(probe.States(), (std::vector{NetworkState::Connecting, NetworkState::Connected}));
  EXPECT_TRUE(socket.isConnect);

  socket.Connect();  // while connected: closes first
  ASSERT_TRUE(probe.Wait([&] { return probe.States().size() == 5; }));
  // A second Connect does not replace the link silently: the break is reported first, then a full
  // new round, five states in all.
  EXPECT_EQ(probe.States(), (std::vector{NetworkState::Connecting, NetworkState::Connected, NetworkState::ConnectBreak,
                                         NetworkState::Connecting, NetworkState::Connected}));
  // Counts connections ever accepted, which proves that a second one was really made.
  EXPECT_TRUE(server.WaitFor([&] { return server.ConnectionsSeen() == 2; }, 5s));

  server.CloseConnections();  // the server goes away: reported, not left looking connected
  ASSERT_TRUE(probe.Wait([&] { return probe.States().size() == 6; }));
  EXPECT_EQ(probe.States().back(), NetworkState::ConnectBreak);
  EXPECT_FALSE(socket.isConnect);
}

TEST_F(TransportTest, RefusedPortAndCloseWithoutConnection) {
  online::SocketService socket;
  socket.m_protocolType = online::ProtocolType::Tcp;
  Probe probe;
  probe.Attach(socket);
  // Closing a transport that was never connected still reports ConnectBreak, so the next attempt's
  // states start at the second place in the list.
  socket.Close();
  EXPECT_EQ(probe.States(), std::vector{NetworkState::ConnectBreak});
  socket.SetIPAddress("127.0.0.1", ClosedPort(SOCK_STREAM));
  socket.Connect();
  ASSERT_TRUE(probe.Wait([&] { return probe.States().size() == 3; }));
  EXPECT_EQ(probe.States(), (std::vector{NetworkState::ConnectBreak, NetworkState::Connecting, NetworkState::FaildToConnect}));
  EXPECT_FALSE(socket.isConnect);
  Frames(1);  // lines logged on other threads reach the main-thread handlers at the next frame
  EXPECT_TRUE(log.Contains("IP :127.0.0.1 Port: "));
}

TEST_F(TransportTest, EveryResolvedAddressIsTried) {
  fakeserver::FakeGameServer server;
  online::SocketService socket;
  socket.m_protocolType = online::ProtocolType::Tcp;
  Probe probe;
  probe.Attach(socket);
  // An IPv6 address first (nothing listens there, or the family is off), then the server's.
  socket.SetAddresses({"::1", "127.0.0.1"}, server.TcpPort());
  socket.Connect();
  // Two states in all: the failure of the first address is not reported while another one remains
  // to be tried.
  ASSERT_TRUE(probe.Wait([&] { return probe.States().size() == 2; }));
  EXPECT_EQ(probe.States().back(), NetworkState::Connected);
}

TEST_F(TransportTest, CloseDuringAHangingConnectReturnsAtOnce) {
  // A listener that never accepts, with its backlog full: further connects wait for the system's time-out.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(listener, 0);
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  std::vector<int> fillers;
  // Four extra connections take up the small backlog. They are non-blocking, or the test itself
  // would hang in connect.
  for (int i = 0; i < 4; ++i) {
    const int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(f, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fillers.push_back(f);
  }
  online::SocketService socket;
  socket.m_protocolType = online::ProtocolType::Tcp;
  Probe probe;
  probe.Attach(socket);
  socket.SetIPAddress("127.0.0.1", ntohs(addr.sin_port));
  socket.Connect();
  ASSERT_TRUE(probe.Wait([&] { return !probe.States().empty(); }));
  // Connecting is reported before the system call, so a short pause lets the thread get stuck in
  // it first.
  std::this_thread::sleep_for(50ms);
  const auto before = std::chrono::steady_clock::now();
  socket.Close();
  // The system's own connect time-out is far longer than 2 s, so a Close that waited for it would
  // fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
  EXPECT_EQ(probe.States().back(), NetworkState::ConnectBreak);
  for (int f : fillers) ::close(f);
  ::close(listener);
}

TEST_F(TransportTest, SplitAndCoalescedWritesReachTheCodecAsChunks) {
  fakeserver::FakeGameServer server;
  online::SocketService socket;
  socket.m_protocolType = online::ProtocolType::Tcp;
  Probe probe;
  probe.Attach(socket);
  socket.SetIPAddress("127.0.0.1", server.TcpPort());
  socket.Connect();
  // Waits for the server's side, because a push needs an accepted connection to go to.
  ASSERT_TRUE(server.WaitFor([&] { return server.ConnectionCount() == 1; }, 5s));

  fakeserver::Knobs knobs;
  // The pushes are held back until FlushCoalesced and then leave in one write.
  knobs.coalesce = true;
  server.SetKnobs(knobs);
  server.Push("{\"MT\":\"A\"}");
  server.Push("{\"MT\":\"B\"}");
  server.FlushCoalesced();
  // Each message is 10 characters and the server adds the & that ends a frame, so two of them make
  // 22 bytes. They have to come through as one chunk, as splitting frames is the codec's work and
  // not the transport's.
  ASSERT_TRUE(probe.Wait([&] { return probe.Joined().size() == 22; }));
  EXPECT_EQ(probe.Chunks(), std::vector<std::string>{"{\"MT\":\"A\"}&{\"MT\":\"B\"}&"});

  knobs = {};
  // The next frame of 11 bytes leaves as 6 and 5, which with the earlier chunk makes at least
  // three. The total grows from 22 to 33 bytes.
  knobs.splitBytes = 6;
  server.SetKnobs(knobs);
  server.Push("{\"MT\":\"C\"}");
  ASSERT_TRUE(probe.Wait([&] { return probe.Joined().size() == 33; }));
  EXPECT_GE(probe.Chunks().size(), 3u);
  EXPECT_EQ(probe.Joined().substr(22), "{\"MT\":\"C\"}&");

  // Sends of two threads never interleave within a frame.
  const std::string a = "{\"MT\":\"X\",\"v\":\"" + std::string(100000, 'a') + "\"}&";
  const std::string b = "{\"MT\":\"Y\",\"v\":\"" + std::string(100000, 'b') + "\"}&";
  std::thread other([&] {
    for (int i = 0; i < 20; ++i) socket.Send(Bytes(b));
  });
  for (int i = 0; i < 20; ++i) socket.Send(Bytes(a));
  other.join();
  ASSERT_TRUE(server.WaitForRequests(40, 10s));
  // Forty frames, twenty from each thread. If two were mixed, the server would read a broken one
  // whose MT is neither X nor Y. The text is cut to 80 characters to keep a failure readable.
  for (const auto& r : server.Requests()) EXPECT_TRUE(r.mt == "X" || r.mt == "Y") << r.mt.substr(0, 80);
  socket.Close();
}

TEST_F(TransportTest, PlainUdpDatagramsBothWays) {
  const int echo = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(echo, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(echo, reinterpret_cast<sockaddr*>(&addr), &len);
  std::jthread echoer([echo](std::stop_token stop) {
    char buffer[2048];
    while (!stop.stop_requested()) {
      // The receive gives up after 20 ms, so the loop gets to look at the stop request even when
      // no datagram comes.
      timeval t{0, 20000};
      ::setsockopt(echo, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
      sockaddr_in from{};
      socklen_t l = sizeof from;
      const ssize_t n = ::recvfrom(echo, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &l);
      if (n > 0) ::sendto(echo, buffer, static_cast<std::size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), l);
    }
  });
  online::SocketService socket;
  socket.m_protocolType = online::ProtocolType::Udp;
  Probe probe;
  probe.Attach(socket);
  socket.SetIPAddress("127.0.0.1", ntohs(addr.sin_port));
  socket.Connect();
  ASSERT_TRUE(probe.Wait([&] { return socket.isConnect.load(); }));
  socket.Send(Bytes("{\"MT\":\"A\"}&"));
  socket.Send(Bytes("{\"MT\":\"B\"}&"));
  // UDP keeps message boundaries, so two sends must give two chunks, unlike TCP above, where they
  // may be merged.
  ASSERT_TRUE(probe.Wait([&] { return probe.Chunks().size() == 2; }));
  EXPECT_EQ(probe.Chunks(), (std::vector<std::string>{"{\"MT\":\"A\"}&", "{\"MT\":\"B\"}&"}));  // one datagram each
  socket.Close();
  // The thread is stopped and joined before the socket is closed, as it goes on reading from that
  // descriptor until then.
  echoer.request_stop();
  echoer.join();
  ::close(echo);
}

class KcpTransportTest : public TransportTest {
 protected:
  // Runs the transport's per-frame update until the chunks hold `bytes` bytes.
  bool UpdateUntil(online::KCPService& kcp, Probe& probe, std::size_t bytes, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      // The test has to drive the protocol itself: received data is handed out and lost data sent
      // again from Update, on the calling thread.
      kcp.Update();
      if (probe.Joined().size() >= bytes) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
};

TEST_F(KcpTransportTest, ConnectsWithoutAServerAndReportsAMissingAddress) {
  online::KCPService kcp;
  Probe probe;
  probe.Attach(kcp);
  kcp.SetIPAddress("127.0.0.1", ClosedPort(SOCK_DGRAM));
  kcp.Connect();
  // Both states are there as soon as Connect returns. KCP has no handshake, so connected says
  // nothing about a server being there.
  EXPECT_EQ(probe.States(), (std::vector{NetworkState::Connecting, NetworkState::Connected}));
  ASSERT_NE(kcp.Engine(), nullptr);
  EXPECT_EQ(kcp.Engine()->Interval(), 10u);
  // 30 ms is KCP's lower limit in no-delay mode, against 100 ms in its normal mode, so this shows
  // that the fast mode is on.
  EXPECT_EQ(kcp.Engine()->MinRto(), 30u);
  kcp.Close();

  online::KCPService nowhere;
  Probe p2;
  p2.Attach(nowhere);
  nowhere.Connect();  // no address set
  // Without an address the attempt still reports Connecting first and then fails, so listeners see
  // the same start as in any other attempt.
  EXPECT_EQ(p2.States(), (std::vector{NetworkState::Connecting, NetworkState::FaildToConnect}));
  EXPECT_FALSE(nowhere.isConnect);
}

TEST_F(KcpTransportTest, AMessageLongerThanADatagramArrivesWhole) {
  fakeserver::Options options;
  options.tcp = false;
  options.kcp = true;
  fakeserver::FakeGameServer server(options);
  server.SetHandler([](const fakeserver::Request& r) -> std::vector<std::string> { return {r.text}; });
  online::KCPService kcp;
  Probe probe;
  probe.Attach(kcp);
  kcp.SetIPAddress("127.0.0.1", server.UdpPort());
  kcp.Connect();
  // 5000 bytes are well above KCP's usual 1400-byte packet limit, so the message has to travel in
  // several segments and be put together again.
  const std::string frame = "{\"MT\":\"Echo\",\"v\":\"" + std::string(5000, 'e') + "\"}";
  kcp.Send(Bytes(frame + "&"));
  // One byte more than the frame, for the & that ends it: the server hands its handler the text
  // without it and adds it again to the echo.
  ASSERT_TRUE(UpdateUntil(kcp, probe, frame.size() + 1));
  ASSERT_EQ(probe.Chunks().size(), 1u);  // one whole KCP message
  EXPECT_EQ(probe.Chunks()[0], frame + "&");
  kcp.Close();
  EXPECT_EQ(probe.States().back(), NetworkState::ConnectBreak);
}

TEST_F(KcpTransportTest, ReliableThroughALossyRelay) {
  fakeserver::Options options;
  options.tcp = false;
  options.kcp = true;
  struct Case {
    const char* name;
    fakeserver::LossyRelay::Faults faults;
    // 0 leaves the transport on its own clock; any other value is where the replaced millisecond
    // clock starts.
    std::uint32_t clockStart;
  };
  // The first fault figure is the drop rate, so 4 loses every fourth datagram. 0xFFFFFF80 is 128
  // below the 32-bit limit, so that clock passes through zero after 128 ms, while messages are
  // still under way.
  const std::vector<Case> cases = {
      {"every 4th datagram lost", {4, 0, 0, 0}, 0},
      {"reordered and duplicated", {0, 3, 4, 0}, 0},
      {"lost across a clock wrap", {5, 0, 0, 0}, 0xFFFFFF80u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A server of its own for each case: KCP never says goodbye, so the server keeps a peer for every
    // source address it has heard, and a relay that is given the port of an earlier case's relay would
    // be taken for that earlier peer, whose serial numbers are long past the new client's.
    fakeserver::FakeGameServer server(options);
    server.SetHandler([](const fakeserver::Request& r) -> std::vector<std::string> { return {r.text}; });
    fakeserver::LossyRelay relay(server.UdpPort(), c.faults);
    online::KCPService kcp;
    if (c.clockStart != 0) {
      auto start = std::chrono::steady_clock::now();
      kcp.SetClock([start, base = c.clockStart] {
        // The unsigned sum wraps round to 0 by itself, which is the behaviour the case needs.
        // Start and base are captured by value, so the clock keeps its own copies.
        return base + static_cast<std::uint32_t>(
                          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
      });
    }
    Probe probe;
    probe.Attach(kcp);
    kcp.SetIPAddress("127.0.0.1", relay.Port());
    kcp.Connect();
    std::string expected;
    for (int i = 0; i < 20; ++i) {
      // The padding grows by 150 bytes a message, from none to 2850, so the run covers messages
      // that fit one datagram and messages that need several.
      const std::string frame = "{\"MT\":\"N" + std::to_string(i) + "\",\"pad\":\"" + std::string(static_cast<std::size_t>(i * 150), 'p') + "\"}&";
      expected += frame;
      kcp.Send(Bytes(frame));
      kcp.Update();
    }
    ASSERT_TRUE(UpdateUntil(kcp, probe, expected.size(), 20s));
    // Comparing the whole text checks three things at once: nothing is missing, nothing comes
    // twice and the order is kept.
    EXPECT_EQ(probe.Joined(), expected);
    // Makes sure that the relay did lose something, or the case would pass without testing any
    // repeat. The reordering case drops nothing and is left out.
    if (c.faults.dropEvery) {
      EXPECT_GT(relay.Dropped(), 0u);
    }
    kcp.Close();
  }
}

}  // namespace
