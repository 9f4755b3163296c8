// KCP over loopback UDP with the game link's tuning, beside bare TCP and UDP echoes.
//
// Throughput runs on a stepped clock: each iteration is one 10 ms update interval of both engines, the
// datagrams crossing real loopback sockets (and a relay that drops a share of them). The counter
// "window_share" is the bytes delivered per interval over window x segment size (128 x 1376 bytes); the
// goals are 0.8 without loss and 0.5 with 1% of datagrams dropped. "rtt_intervals" is the median round
// trip of a small message in update intervals (goal: at most 2). The echoes run on the real clock: a 64-byte
// ping-pong, KCP beside bare TCP and bare UDP.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "platform/kcp.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kEchoLimit = std::chrono::seconds(2);  // for one echo on loopback

struct UdpPair {
  int a = -1, b = -1;
  UdpPair() {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    b = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    int big = 8 << 20;
    for (int fd : {a, b}) {
      ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
      ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    }
    sockaddr_in pa{}, pb{};
    socklen_t len = sizeof pa;
    ::getsockname(a, reinterpret_cast<sockaddr*>(&pa), &len);
    len = sizeof pb;
    ::getsockname(b, reinterpret_cast<sockaddr*>(&pb), &len);
    ::connect(a, reinterpret_cast<sockaddr*>(&pb), sizeof pb);
    ::connect(b, reinterpret_cast<sockaddr*>(&pa), sizeof pa);
  }
  ~UdpPair() {
    ::close(a);
    ::close(b);
  }
};

struct KcpLink {
  UdpPair sockets;
  std::mt19937 random{11};
  int drop_percent = 0;
  std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(65536);
  platform::Kcp sender{1, [this](std::span<const std::uint8_t> d) { Out(sockets.a, d); }};
  platform::Kcp receiver{1, [this](std::span<const std::uint8_t> d) { Out(sockets.b, d); }};
  std::uint32_t now = 1000;

  explicit KcpLink(int drop) : drop_percent(drop) {
    for (platform::Kcp* k : {&sender, &receiver}) {
      k->NoDelay(1, 10, 2, 1);
      k->WindowSize(128, 128);
    }
  }
  void Out(int fd, std::span<const std::uint8_t> d) {
    if (drop_percent > 0 && static_cast<int>(random() % 100) < drop_percent) return;  // the relay's loss
    ::send(fd, d.data(), d.size(), 0);
  }
  // Everything waiting on a socket into its engine.
  void Drain(int fd, platform::Kcp& k) {
    for (;;) {
      const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
      if (n <= 0) return;
      k.Input(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)));
    }
  }
  std::size_t ReceiveAll() {
    std::size_t bytes = 0;
    for (int size = receiver.PeekSize(); size >= 0; size = receiver.PeekSize()) {
      std::vector<std::uint8_t> m(static_cast<std::size_t>(size));
      receiver.Recv(m);
      bytes += m.size();
    }
    return bytes;
  }
  // One update interval of both sides, in the transport's order: received datagrams in, whole messages
  // out (so the window advertised is free again), then the engine's update.
  std::size_t Interval() {
    now += 10;
    sender.Update(now);
    Drain(sockets.b, receiver);
    const std::size_t bytes = ReceiveAll();
    receiver.Update(now);
    Drain(sockets.a, sender);
    return bytes;
  }
  // The clock of both engines one interval on, and their updates; the caller moves the datagrams.
  void Tick() {
    now += 10;
    sender.Update(now);
    receiver.Update(now);
  }
};

void BM_KcpThroughput(benchmark::State& state) {
  KcpLink link(static_cast<int>(state.range(0)));
  const std::vector<std::uint8_t> message(1376, 'k');  // one segment each
  std::size_t delivered = 0;
  std::int64_t intervals = 0;
  for (auto _ : state) {
    while (link.sender.WaitSend() < 256) link.sender.Send(message);
    delivered += link.Interval();
    ++intervals;
  }
  const double per_interval = static_cast<double>(delivered) / static_cast<double>(intervals);
  state.counters["window_share"] = per_interval / (128.0 * 1376.0);
  state.counters["bytes_per_interval"] = per_interval;
  state.SetBytesProcessed(static_cast<std::int64_t>(delivered));
}
BENCHMARK(BM_KcpThroughput)->Arg(0)->Arg(1)->Iterations(3000);

void BM_KcpRoundTripIntervals(benchmark::State& state) {
  KcpLink link(0);
  const std::vector<std::uint8_t> ping(64, 'p');
  std::vector<int> rtts;
  std::vector<std::uint8_t> got(64);
  for (auto _ : state) {
    link.sender.Send(ping);
    link.sender.Flush();
    int intervals = 0;
    bool echoed = false;
    while (!echoed && intervals < 100) {
      link.Drain(link.sockets.b, link.receiver);
      if (link.receiver.PeekSize() >= 0) {
        link.receiver.Recv(got);
        link.receiver.Send(got);
        link.receiver.Flush();
      }
      link.Drain(link.sockets.a, link.sender);
      if (link.sender.PeekSize() >= 0) {
        link.sender.Recv(got);
        echoed = true;
        break;
      }
      link.Tick();  // not Interval: its receive would take the ping away from the echo
      ++intervals;
    }
    if (!echoed) {
      state.SkipWithError("no echo within 100 intervals");
      break;
    }
    rtts.push_back(intervals);
  }
  std::sort(rtts.begin(), rtts.end());
  state.counters["rtt_intervals"] = rtts.empty() ? 0 : rtts[rtts.size() / 2];
}
BENCHMARK(BM_KcpRoundTripIntervals)->Iterations(500);

std::uint32_t Ms() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A 64-byte ping-pong on the real clock, the echo side on its own thread.
void BM_KcpEcho(benchmark::State& state) {
  UdpPair sockets;
  std::atomic<bool> stop{false};
  std::thread echo([&] {
    std::vector<std::uint8_t> buffer(65536), got(64);
    platform::Kcp k(1, [&](std::span<const std::uint8_t> d) { ::send(sockets.b, d.data(), d.size(), 0); });
    k.NoDelay(1, 10, 2, 1);
    k.WindowSize(128, 128);
    while (!stop) {
      pollfd p{sockets.b, POLLIN, 0};
      ::poll(&p, 1, 1);
      for (ssize_t n; (n = ::recv(sockets.b, buffer.data(), buffer.size(), 0)) > 0;)
        k.Input(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)));
      while (k.PeekSize() >= 0) {
        k.Recv(got);
        k.Send(got);
        k.Flush();
      }
      k.Update(Ms());
    }
  });
  std::vector<std::uint8_t> buffer(65536), got(64);
  const std::vector<std::uint8_t> ping(64, 'p');
  platform::Kcp k(1, [&](std::span<const std::uint8_t> d) { ::send(sockets.a, d.data(), d.size(), 0); });
  k.NoDelay(1, 10, 2, 1);
  k.WindowSize(128, 128);
  k.Update(Ms());
  for (auto _ : state) {
    k.Send(ping);
    k.Flush();
    const auto deadline = Clock::now() + kEchoLimit;
    bool echoed = false;
    while (!echoed) {
      pollfd p{sockets.a, POLLIN, 0};
      ::poll(&p, 1, 1);
      for (ssize_t n; (n = ::recv(sockets.a, buffer.data(), buffer.size(), 0)) > 0;)
        k.Input(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)));
      k.Update(Ms());
      if (k.PeekSize() >= 0) {
        k.Recv(got);
        echoed = true;
      } else if (Clock::now() > deadline) {
        break;
      }
    }
    if (!echoed) {
      state.SkipWithError("no echo");
      break;
    }
  }
  stop = true;
  echo.join();
}
BENCHMARK(BM_KcpEcho)->UseRealTime();

void BM_UdpEcho(benchmark::State& state) {
  UdpPair sockets;
  std::atomic<bool> stop{false};
  std::thread echo([&] {
    char b[2048];
    while (!stop) {
      pollfd p{sockets.b, POLLIN, 0};
      if (::poll(&p, 1, 1) <= 0) continue;
      const ssize_t n = ::recv(sockets.b, b, sizeof b, 0);
      if (n > 0) ::send(sockets.b, b, static_cast<std::size_t>(n), 0);
    }
  });
  char ping[64] = {}, got[2048];
  for (auto _ : state) {
    ::send(sockets.a, ping, sizeof ping, 0);
    const auto deadline = Clock::now() + kEchoLimit;
    bool echoed = false;
    while (!echoed) {
      pollfd p{sockets.a, POLLIN, 0};
      ::poll(&p, 1, 1);
      echoed = ::recv(sockets.a, got, sizeof got, 0) > 0;
      if (!echoed && Clock::now() > deadline) break;
    }
    if (!echoed) {
      state.SkipWithError("no echo");  // a datagram lost on the way
      break;
    }
  }
  stop = true;
  echo.join();
}
BENCHMARK(BM_UdpEcho)->UseRealTime();

void BM_TcpEcho(benchmark::State& state) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(listener, 1);
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  ::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  const int server = ::accept(listener, nullptr, nullptr);
  int one = 1;
  ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  timeval limit{2, 0};  // an echo that never comes ends the wait instead of blocking for ever
  ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::thread echo([&] {
    char b[64];
    for (;;) {
      std::size_t got = 0;
      while (got < sizeof b) {
        const ssize_t n = ::recv(server, b + got, sizeof b - got, 0);
        if (n <= 0) return;
        got += static_cast<std::size_t>(n);
      }
      ::send(server, b, sizeof b, MSG_NOSIGNAL);
    }
  });
  char ping[64] = {}, got[64];
  for (auto _ : state) {
    ::send(client, ping, sizeof ping, MSG_NOSIGNAL);
    std::size_t have = 0;
    while (have < sizeof got) {
      const ssize_t n = ::recv(client, got + have, sizeof got - have, 0);
      if (n <= 0) break;
      have += static_cast<std::size_t>(n);
    }
    if (have < sizeof got) {
      state.SkipWithError("no echo");
      break;
    }
  }
  ::shutdown(client, SHUT_RDWR);
  echo.join();
  ::close(client);
  ::close(server);
  ::close(listener);
}
BENCHMARK(BM_TcpEcho)->UseRealTime();

}  // namespace
