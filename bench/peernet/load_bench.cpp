// The peer server under load over loopback, against a plain echo on bare sockets in the same run.
//
// Both servers get the same clients (bare sockets, bare_echo.h), the same count of them, the same
// 128-byte frames and the same window of frames in flight per client. The peer server answers each
// Echo2Server of a logged-in peer with an Echo2Client; the plain echo writes each frame back.
// Repetitions are interleaved: plain echo, the stack, the stack with gzip and RC4 (and above the fewest
// clients the stack with the fewest, for the scaling goal), twice over.
//
// Goals: the stack at least 50% of the plain echo's round trips per second with 200 clients (25% with
// gzip and RC4); at 800 clients at least 80% of its 50-client rate. Also reported: the ratios at every
// client count; round-trip latency of single messages (one in flight per client), p50 and p99, for
// both; the server's heap and resident memory per idle connection.
//
// Flags (before Google Benchmark's own): --clients=50,200,800  --window=64  --seconds=1.0

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/peernet/bare_echo.h"
#include "engine/base/log.h"
#include "tests/peernet/loopback_fixture.h"
#include "tests/peernet/raw_cipher.h"
#include "tests/peernet/raw_peer.h"

namespace {

using load_bench::Clock;
using load_bench::DriverResult;
using load_bench::LoadDriver;
using peernet_test::RawPeer;
using namespace peernet_test_loopback;

struct Options {
  std::vector<int> clients{50, 200, 800};
  int window = 64;
  double seconds = 1.0;
};
Options options;

constexpr std::size_t kFrameBytes = 128;  // payload of every frame, the stack's plain Echo2Server packet
constexpr int kDriverThreads = 4;
constexpr std::int32_t kKeyIndex = 4242;

std::vector<std::uint8_t> Framed(const std::vector<std::uint8_t>& payload) {
  std::vector<std::uint8_t> f;
  RawPeer::PutU32(f, static_cast<std::uint32_t>(payload.size()));
  f.insert(f.end(), payload.begin(), payload.end());
  return f;
}

// A data packet of the wire, plain or with gzip and RC4 under the bench's key index.
std::vector<std::uint8_t> Packet(const std::vector<std::uint8_t>& body, bool secure) {
  if (!secure) return RawPeer::DataPacket(1, body);
  std::vector<std::uint8_t> plain;
  RawPeer::PutU32(plain, 1);
  plain.insert(plain.end(), body.begin(), body.end());
  std::vector<std::uint8_t> p{0, 0, 1, 1, 0};
  RawPeer::PutU32(p, static_cast<std::uint32_t>(kKeyIndex));
  const auto sealed = peernet_test::Rc4(peernet_test::Rc4KeyOf(kKeyIndex), peernet_test::Gzip(plain, true));
  p.insert(p.end(), sealed.begin(), sealed.end());
  return p;
}

std::vector<std::uint8_t> LoginFrame(bool secure) {
  std::vector<std::uint8_t> body;
  RawPeer::PutString(body, "Login2Server");
  RawPeer::PutU32(body, 0);
  RawPeer::PutString(body, "raw");
  RawPeer::PutString(body, "");
  return Framed(Packet(body, secure));
}

std::vector<std::uint8_t> EchoFrame(bool secure) {
  std::vector<std::uint8_t> body;
  RawPeer::PutString(body, "Echo2Server");
  // header 5 + counter 4 + type name 15 + text length 4: the text fills the packet to 128 bytes.
  RawPeer::PutString(body, std::string(kFrameBytes - 5 - 4 - 15 - 4, 'x'));
  return Framed(Packet(body, secure));
}

long RssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

std::int64_t PercentileUs(std::vector<std::int64_t> v, double p) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))] / 1000;
}

// ---- the two servers ----

struct Measured {
  double rate = 0;
  std::int64_t p50us = -1;
  std::int64_t p99us = -1;
};

Clock::duration Seconds(double s) { return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s)); }

Measured PlainEcho(int clients, bool latency) {
  load_bench::BareEchoServer server;
  Measured m;
  {
    LoadDriver driver(server.Port(), clients, kDriverThreads);
    m.rate = driver.Run(Framed(std::vector<std::uint8_t>(kFrameBytes, 'x')), options.window, Seconds(0.3),
                        Seconds(options.seconds), nullptr)
                 .Rate();
  }
  if (latency) {
    LoadDriver driver(server.Port(), clients, kDriverThreads);
    const auto r = driver.Run(Framed(std::vector<std::uint8_t>(kFrameBytes, 'x')), 1, Seconds(0.2), Seconds(0.5), nullptr);
    m.p50us = PercentileUs(r.latencyNs, 0.5);
    m.p99us = PercentileUs(r.latencyNs, 0.99);
  }
  return m;
}

class StackServer {
 public:
  explicit StackServer(bool secure) {
    peernet::NetDebug::SetLog([](std::string_view) {});
    engine::Debug::SetEnabled(false);
    RegisterTestTypes();
    peernet::PlayerManager::Clear();
    peernet::NetServer::SetSettings({.compressAndEncrypt = secure,
                                     .bindAddress = "127.0.0.1",
                                     .idleTimeoutMs = 0,
                                     .loginTimeoutMs = 0,
                                     .maxConnections = 0});
    peernet::NetServer::Start(0);
    peernet::NetServer::ServiceManager().Get<peernet::LoginService>()->SetPlayerLoginHandler(
        std::make_shared<TestLoginHandler>());
  }
  ~StackServer() {
    peernet::NetServer::Stop();
    peernet::NetServer::SetSettings({});
    peernet::PlayerManager::Clear();
    engine::Debug::SetEnabled(true);
    peernet::NetDebug::ResetToDefaults();
  }
  int Port() const { return peernet::NetServer::LocalPort(); }
  // The server's frame loop: one update a millisecond (a game's would be every 16 to 33), so that a
  // pass finds a batch of work rather than spinning on empty queues against the stack's threads.
  static void Pump() {
    peernet::NetServer::Update(0.001f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

Measured Stack(int clients, bool secure, bool latency) {
  StackServer server(secure);
  Measured m;
  auto run = [&](int window, double warmup, double measure) {
    LoadDriver driver(server.Port(), clients, kDriverThreads);
    if (!driver.Ok() || !driver.Handshake(LoginFrame(secure), StackServer::Pump)) {
      std::fprintf(stderr, "load bench: the peer server did not log every client in\n");
      return DriverResult{};
    }
    return driver.Run(EchoFrame(secure), window, Seconds(warmup), Seconds(measure), StackServer::Pump);
  };
  m.rate = run(options.window, 0.3, options.seconds).Rate();
  if (latency) {
    const auto r = run(1, 0.2, 0.5);
    m.p50us = PercentileUs(r.latencyNs, 0.5);
    m.p99us = PercentileUs(r.latencyNs, 0.99);
  }
  return m;
}

// ---- the benchmarks ----

// The goals of one client count, in the goal table's terms (scripts/bench_table.py): the ratios are
// computed here, against the plain echo of the same iteration, so the table takes them as they are.
std::string EchoLabel(int clients) {
  const std::string ratios = "ratio_min of plain_echo_rt_per_s";
  const std::string secure = "ratio_gzip_rc4_min of plain_echo_rt_per_s";
  std::string label = "goal: ";
  if (clients == 200) label += ratios + " >= 50%; " + secure + " >= 25%";
  else label += ratios + " reported; " + secure + " reported";
  if (clients > options.clients.front() && clients == options.clients.back())
    label += "; rate_vs_fewest_clients of stack_rt_per_s_fewest_clients >= 80%";
  return label;
}

void BM_PeerServerEcho(benchmark::State& state) {
  const int clients = static_cast<int>(state.range(0));
  const int fewest = options.clients.front();
  constexpr int kRepetitions = 2;
  double minPlainRatio = 1e9, minSecureRatio = 1e9, stackRate = 0, plainRate = 0, secureRate = 0, fewestRate = 0;
  Measured plainLatency, stackLatency;
  for (auto _ : state) {
    for (int rep = 0; rep < kRepetitions; ++rep) {
      const bool latency = rep == 0;
      const Measured plain = PlainEcho(clients, latency);
      const Measured stack = Stack(clients, false, latency);
      const Measured secure = Stack(clients, true, false);
      // The scaling goal's reference, the stack with the fewest clients, measured beside it in the same
      // iteration rather than taken from another benchmark's run.
      if (clients > fewest) fewestRate += Stack(fewest, false, false).rate / kRepetitions;
      if (latency) {
        plainLatency = plain;
        stackLatency = stack;
      }
      minPlainRatio = std::min(minPlainRatio, stack.rate / plain.rate);
      minSecureRatio = std::min(minSecureRatio, secure.rate / plain.rate);
      plainRate += plain.rate / kRepetitions;
      stackRate += stack.rate / kRepetitions;
      secureRate += secure.rate / kRepetitions;
    }
  }
  state.counters["plain_echo_rt_per_s"] = plainRate;
  state.counters["stack_rt_per_s"] = stackRate;
  state.counters["stack_gzip_rc4_rt_per_s"] = secureRate;
  state.counters["ratio_min"] = minPlainRatio;
  state.counters["ratio_gzip_rc4_min"] = minSecureRatio;
  state.counters["plain_p50_us"] = static_cast<double>(plainLatency.p50us);
  state.counters["plain_p99_us"] = static_cast<double>(plainLatency.p99us);
  state.counters["stack_p50_us"] = static_cast<double>(stackLatency.p50us);
  state.counters["stack_p99_us"] = static_cast<double>(stackLatency.p99us);
  if (clients > fewest && fewestRate > 0) {
    state.counters["stack_rt_per_s_fewest_clients"] = fewestRate;
    state.counters["rate_vs_fewest_clients"] = stackRate / fewestRate;
  }
  state.SetLabel(EchoLabel(clients));
}

// Memory the peer server adds per idle, connected peer: heap bytes in use (exact) and resident memory
// (whole pages, so only meaningful over many connections). Runs first, before the load runs have
// grown the heap.
void BM_PeerServerMemoryPerIdleConnection(benchmark::State& state) {
  const int clients = static_cast<int>(state.range(0));
  for (auto _ : state) {
    StackServer server(true);
    for (int i = 0; i < 20; ++i) StackServer::Pump();
    const long rssBefore = RssKb();
    const auto heapBefore = ::mallinfo2().uordblks;
    {
      LoadDriver idle(server.Port(), clients, 1);
      const auto start = Clock::now();
      while (Clock::now() - start < std::chrono::milliseconds(500)) StackServer::Pump();
      state.counters["heap_kb_per_idle_connection"] =
          static_cast<double>(::mallinfo2().uordblks - heapBefore) / 1024.0 / clients;
      state.counters["rss_kb_per_idle_connection"] = static_cast<double>(RssKb() - rssBefore) / clients;
    }
  }
  state.SetLabel("goal: heap_kb_per_idle_connection reported; rss_kb_per_idle_connection reported");
}

std::vector<int> ParseList(const std::string& text) {
  std::vector<int> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ','))
    if (!item.empty()) out.push_back(std::atoi(item.c_str()));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--clients=", 0) == 0) options.clients = ParseList(a.substr(10));
    else if (a.rfind("--window=", 0) == 0) options.window = std::max(1, std::atoi(a.c_str() + 9));
    else if (a.rfind("--seconds=", 0) == 0) options.seconds = std::atof(a.c_str() + 10);
    else rest.push_back(argv[i]);
  }
  std::sort(options.clients.begin(), options.clients.end());
  // Two descriptors per client (its end and the server's) and the servers' own.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  benchmark::RegisterBenchmark("BM_PeerServerMemoryPerIdleConnection", BM_PeerServerMemoryPerIdleConnection)
      ->Arg(800)
      ->ArgName("clients")
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  auto* echo = benchmark::RegisterBenchmark("BM_PeerServerEcho", BM_PeerServerEcho);
  for (int c : options.clients) echo->Arg(c);
  echo->ArgName("clients")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
