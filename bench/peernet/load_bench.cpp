// Load driver for the peer server, loopback only, bounded in time and count: 200 clients log in
// through a test login handler, then each sends 1,000 messages of 100 bytes that the server echoes.
// The same traffic runs over a plain threaded-TCP echo of the same frame sizes in the same run, so the
// stack's cost shows as a ratio (goal: at least 50% of the plain echo's messages per second without
// gzip and RC4, 25% with them). Reported: messages per second, the ratio, round-trip median and 99th
// percentile, messages lost (must be 0), and the server's resident memory per idle connection.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "platform/threaded_tcp.h"
#include "tests/peernet/loopback_fixture.h"
#include "tests/peernet/raw_peer.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace peernet_test_loopback;

constexpr int kClients = 200;
constexpr int kMessages = 1000;
constexpr std::size_t kBytes = 100;
constexpr auto kLimit = std::chrono::seconds(90);

struct Result {
  double seconds = 0;
  std::int64_t received = 0;
  std::vector<std::int64_t> latencyUs;
};

std::int64_t NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

std::string Stamped() {
  std::string text = std::to_string(NowNs());
  text.resize(kBytes, '.');
  return text;
}

std::int64_t StampOf(std::string_view text) {
  std::int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    v = v * 10 + (c - '0');
  }
  return v;
}

long RssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// ---- the plain echo ----

Result PlainEcho() {
  platform::ThreadedTcpServer server;
  server.Start(0, "127.0.0.1");
  std::atomic<bool> done{false};
  std::jthread echo([&] {
    platform::TcpEvent e;
    while (!done) {
      bool any = false;
      while (server.GetNextMessage(e)) {
        any = true;
        if (e.type == platform::TcpEvent::Type::Data) server.Send(e.connectionId, e.data);
      }
      if (!any) std::this_thread::yield();
    }
  });
  std::vector<std::unique_ptr<platform::ThreadedTcpClient>> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<platform::ThreadedTcpClient>());
    clients.back()->Connect("127.0.0.1", server.LocalPort());
  }
  platform::TcpEvent e;
  for (auto& c : clients)
    while (!(c->GetNextMessage(e) && e.type == platform::TcpEvent::Type::Connected)) std::this_thread::yield();
  Result r;
  // A frame the size of the stack's: header, counter, type name and the text.
  const std::size_t frameBytes = 5 + 4 + 4 + 11 + 4 + kBytes;
  const auto start = Clock::now();
  for (int m = 0; m < kMessages; ++m)
    for (auto& c : clients) {
      std::string s = Stamped();
      s.resize(frameBytes, '.');
      c->Send(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
    }
  while (r.received < std::int64_t{kClients} * kMessages && Clock::now() - start < kLimit) {
    bool any = false;
    for (auto& c : clients)
      while (c->GetNextMessage(e))
        if (e.type == platform::TcpEvent::Type::Data) {
          any = true;
          ++r.received;
          const std::string_view text(reinterpret_cast<const char*>(e.data.data()), e.data.size());
          r.latencyUs.push_back((NowNs() - StampOf(text)) / 1000);
        }
    if (!any) std::this_thread::yield();
  }
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  done = true;
  return r;
}

// ---- the stack ----

struct LoadClient {
  explicit LoadClient(bool compressAndEncrypt) {
    auto transport = std::make_shared<peernet::ThreadedTcpTransport>(false);
    auto config = peernet::ClientConfiguration::NewDefaultConfiguration(transport);
    config->AddMsgSerializer(std::make_shared<peernet::NetCustomSerializer>()).AddMessageHander(dispatcher);
    if (compressAndEncrypt) config->SetMsgCompress("gzip").EnableEncryption();
    net = std::make_unique<peernet::NetworkClientManager>(config);
    net->Start();
    peernet::MessageHandlerDelegate onLogin, onEcho;
    onLogin.Add(engine::HandlerId{this, nullptr}, [this](const peernet::NetMessageData& m) {
      loggedIn = m.GetMessage<peernet::Login2Client>()->code == 0;
    });
    onEcho.Add(engine::HandlerId{this, nullptr}, [this](const peernet::NetMessageData& m) {
      ++received;
      latencyUs.push_back((NowNs() - StampOf(m.GetMessage<Echo2Client>()->text)) / 1000);
    });
    dispatcher->RegisterMsgEvent<peernet::Login2Client>(onLogin);
    dispatcher->RegisterMsgEvent<Echo2Client>(onEcho);
  }
  std::shared_ptr<peernet::MessageDispatcher> dispatcher = std::make_shared<peernet::MessageDispatcher>(false);
  std::unique_ptr<peernet::NetworkClientManager> net;
  bool loggedIn = false;
  std::int64_t received = 0;
  std::vector<std::int64_t> latencyUs;
};

template <class Done>
bool Pump(std::vector<std::unique_ptr<LoadClient>>& clients, Done done) {
  const auto start = Clock::now();
  while (Clock::now() - start < kLimit) {
    peernet::NetServer::Update(0.0f);
    for (auto& c : clients) c->net->Update(0.0f);
    if (done()) return true;
    std::this_thread::yield();
  }
  return false;
}

Result Stack(bool compressAndEncrypt) {
  peernet::NetDebug::SetLog([](std::string_view) {});
  engine::Debug::SetEnabled(false);
  RegisterTestTypes();
  peernet::PlayerManager::Clear();
  peernet::NetServer::SetSettings({.compressAndEncrypt = compressAndEncrypt, .bindAddress = "127.0.0.1"});
  peernet::NetServer::Start(0);
  peernet::NetServer::ServiceManager().Get<peernet::LoginService>()->SetPlayerLoginHandler(std::make_shared<TestLoginHandler>());
  const int port = peernet::NetServer::LocalPort();
  std::vector<std::unique_ptr<LoadClient>> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<LoadClient>(compressAndEncrypt));
    clients.back()->net->Connect("127.0.0.1", port);
  }
  Pump(clients, [&] { return std::all_of(clients.begin(), clients.end(), [](auto& c) { return c->net->IsConnected(); }); });
  for (auto& c : clients) {
    peernet::Login2Server login;
    login.key = "tester";
    login.password = peernet::LoginPassword::Wrap("secret");
    c->net->Send(login);
  }
  Pump(clients, [&] { return std::all_of(clients.begin(), clients.end(), [](auto& c) { return c->loggedIn; }); });

  Result r;
  const auto start = Clock::now();
  for (int m = 0; m < kMessages; ++m)
    for (auto& c : clients) {
      Echo2Server msg;
      msg.text = Stamped();
      c->net->Send(msg);
    }
  Pump(clients, [&] {
    std::int64_t sum = 0;
    for (auto& c : clients) sum += c->received;
    return sum >= std::int64_t{kClients} * kMessages;
  });
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (auto& c : clients) {
    r.received += c->received;
    r.latencyUs.insert(r.latencyUs.end(), c->latencyUs.begin(), c->latencyUs.end());
  }
  clients.clear();
  peernet::NetServer::Stop();
  peernet::NetServer::SetSettings({});
  engine::Debug::SetEnabled(true);
  peernet::NetDebug::ResetToDefaults();
  return r;
}

std::int64_t Percentile(std::vector<std::int64_t> v, double p) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

void Report(benchmark::State& state, const Result& r, const Result& plain) {
  const double rate = static_cast<double>(r.received) / r.seconds;
  const double plainRate = static_cast<double>(plain.received) / plain.seconds;
  state.counters["msgs_per_s"] = rate;
  state.counters["plain_echo_msgs_per_s"] = plainRate;
  state.counters["ratio_to_plain"] = rate / plainRate;
  state.counters["p50_us"] = static_cast<double>(Percentile(r.latencyUs, 0.5));
  state.counters["p99_us"] = static_cast<double>(Percentile(r.latencyUs, 0.99));
  state.counters["lost"] = static_cast<double>(std::int64_t{kClients} * kMessages - r.received);
}

void BM_ServerEcho(benchmark::State& state) {
  const bool secure = state.range(0) != 0;
  for (auto _ : state) {
    const Result plain = PlainEcho();
    const Result stack = Stack(secure);
    Report(state, stack, plain);
  }
}
BENCHMARK(BM_ServerEcho)->Arg(0)->Arg(1)->ArgName("gzip_rc4")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Round-trip latency without load: one logged-in client, one message in flight at a time. The floor is
// the stack's thread pauses (receive 15 ms, send 20 ms, on both ends) plus the frame loop.
void BM_RoundTripLatencyIdle(benchmark::State& state) {
  constexpr int kTrips = 100;
  for (auto _ : state) {
    peernet::NetDebug::SetLog([](std::string_view) {});
    engine::Debug::SetEnabled(false);
    RegisterTestTypes();
    peernet::PlayerManager::Clear();
    peernet::NetServer::SetSettings({.bindAddress = "127.0.0.1"});
    peernet::NetServer::Start(0);
    peernet::NetServer::ServiceManager().Get<peernet::LoginService>()->SetPlayerLoginHandler(std::make_shared<TestLoginHandler>());
    std::vector<std::unique_ptr<LoadClient>> clients;
    clients.push_back(std::make_unique<LoadClient>(true));
    auto& c = *clients.back();
    c.net->Connect("127.0.0.1", peernet::NetServer::LocalPort());
    Pump(clients, [&] { return c.net->IsConnected(); });
    peernet::Login2Server login;
    login.key = "tester";
    login.password = peernet::LoginPassword::Wrap("secret");
    c.net->Send(login);
    Pump(clients, [&] { return c.loggedIn; });
    for (int i = 0; i < kTrips; ++i) {
      Echo2Server msg;
      msg.text = Stamped();
      c.net->Send(msg);
      Pump(clients, [&] { return c.received > i; });
    }
    state.counters["p50_us"] = static_cast<double>(Percentile(c.latencyUs, 0.5));
    state.counters["p99_us"] = static_cast<double>(Percentile(c.latencyUs, 0.99));
    state.counters["lost"] = static_cast<double>(kTrips - c.received);
    clients.clear();
    peernet::NetServer::Stop();
    peernet::NetServer::SetSettings({});
    engine::Debug::SetEnabled(true);
    peernet::NetDebug::ResetToDefaults();
  }
}
BENCHMARK(BM_RoundTripLatencyIdle)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Resident memory the server adds per idle, connected peer (raw sockets, so the clients cost little).
void BM_ServerMemoryPerIdleConnection(benchmark::State& state) {
  for (auto _ : state) {
    peernet::NetDebug::SetLog([](std::string_view) {});
    RegisterTestTypes();
    peernet::NetServer::SetSettings({.bindAddress = "127.0.0.1"});
    peernet::NetServer::Start(0);
    const int port = peernet::NetServer::LocalPort();
    for (int i = 0; i < 20; ++i) peernet::NetServer::Update(0.0f);
    const long before = RssKb();
    std::vector<std::unique_ptr<peernet_test::RawPeer>> peers;
    for (int i = 0; i < kClients; ++i) peers.push_back(std::make_unique<peernet_test::RawPeer>(port));
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(500)) peernet::NetServer::Update(0.0f);
    const long after = RssKb();
    state.counters["rss_kb_per_idle_connection"] = static_cast<double>(after - before) / kClients;
    peers.clear();
    peernet::NetServer::Stop();
    peernet::NetServer::SetSettings({});
    peernet::NetDebug::ResetToDefaults();
  }
}
BENCHMARK(BM_ServerMemoryPerIdleConnection)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
