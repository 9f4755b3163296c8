// The remote console's log streaming over loopback, and what the capture costs a log call.
//
// Streaming: a batch of log lines is written while 1 or 8 consoles are logged in, and each iteration
// ends when every console has received the whole batch (the game's frame pump and each console's pump
// turn on this thread, as they would in the two programs). Against it: the same lines written as
// length-prefixed frames, one write each, to as many plain loopback TCP sockets and read back whole on
// the other side. Items are line deliveries (lines x consoles). Goal: at least 30% of the plain rate.
//
// Capture: one engine log call with the console's capture attached (no console logged in) against the
// same call without it. Goal: within 1.3x.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "apps/console/console_client.h"
#include "core/app/application_manager.h"
#include "diagnostics/erc_server_starter.h"
#include "diagnostics/log_service.h"
#include "diagnostics/register_types.h"
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "engine/base/player_prefs.h"
#include "peernet/net_server.h"
#include "peernet/player.h"

namespace {

constexpr int kBatch = 10000;  // the burst the console's tests stream
constexpr const char* kKey = "705928";
constexpr const char* kDigest = "3fa1c07e52d94b68e0a7c513f92d6b04";

std::vector<std::string> Lines() {
  std::vector<std::string> lines;
  for (int i = 0; i < kBatch; ++i)
    lines.push_back("player 42 picked up item " + std::to_string(i) + " in room 7 after 3.25 s");
  return lines;
}

// A data root of its own, so the benchmark leaves no preferences behind.
class TempRoot {
 public:
  TempRoot() {
    path_ = std::filesystem::temp_directory_path() / ("planet-stream-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path_);
    engine::Application::SetDataRoot(path_);
    engine::PlayerPrefs::Reload();
  }
  ~TempRoot() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

 private:
  std::filesystem::path path_;
};

// ---- the console server and its consoles ----

class ConsoleRig {
 public:
  explicit ConsoleRig(int consoles) {
    diag::RegisterConsoleTypes();
    console::RegisterClientTypes();
    diag::ERCSettingData::SetResourceSource([] { return std::optional<std::string>(); });
    diag::ConsoleServerSettings s;
    s.bindAddress = "127.0.0.1";
    s.port = 0;
    diag::SetConsoleSettings(s);
    diag::LogService::LogEventRegister();
    ok_ = diag::ERCServerStarter::ConsoleStart();
    for (int i = 0; ok_ && i < consoles; ++i) {
      auto c = std::make_unique<console::ConsoleClient>();
      c->Connect("127.0.0.1", peernet::NetServer::LocalPort());
      ok_ = Pump([&] { return c->IsConnected(); }, {c.get()});
      if (!ok_) break;
      c->Login(kKey, kDigest);
      ok_ = Pump([&] { return !c->logins.empty() && c->methods.size() >= 6; }, {c.get()}) && c->logins[0].code == 0;
      clients_.push_back(std::move(c));
    }
    Pump([] { return false; }, Clients(), std::chrono::milliseconds(100));  // the login's log copy arrives
    for (auto& c : clients_) c->logs.clear();
  }
  ~ConsoleRig() {
    clients_.clear();
    diag::ERCServerStarter::ResetForTests();
    diag::LogService::LogEventUnregister();
    diag::LogService::ResetCaptureForTests();
    peernet::PlayerManager::Clear();
    diag::SetConsoleSettings({});
    diag::ERCSettingData::ResetForTests();
  }
  bool Ok() const { return ok_; }

  // Writes the batch and waits until every console has all of it.
  bool StreamBatch(const std::vector<std::string>& lines) {
    for (const auto& line : lines) engine::Debug::Log(line);
    const bool all = Pump([&] {
      for (const auto& c : clients_)
        if (c->logs.size() < lines.size()) return false;
      return true;
    }, Clients(), std::chrono::milliseconds(30000));
    for (auto& c : clients_) c->logs.clear();
    return all;
  }

 private:
  std::vector<console::ConsoleClient*> Clients() const {
    std::vector<console::ConsoleClient*> out;
    for (const auto& c : clients_) out.push_back(c.get());
    return out;
  }
  template <class Done>
  bool Pump(Done done, const std::vector<console::ConsoleClient*>& clients,
            std::chrono::milliseconds limit = std::chrono::milliseconds(8000)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      diag::ERCServerStarter::Update(0.016f);
      for (auto* c : clients) c->Update();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
  }

  bool ok_ = false;
  std::vector<std::unique_ptr<console::ConsoleClient>> clients_;
};

void BM_StreamToConsoles(benchmark::State& state) {
  const int consoles = static_cast<int>(state.range(0));
  TempRoot root;
  engine::Debug::SetConsoleEcho(false);
  const auto lines = Lines();
  {
    ConsoleRig rig(consoles);
    if (!rig.Ok()) {
      state.SkipWithError("the console server or a console did not start");
      return;
    }
    for (auto _ : state) {
      if (!rig.StreamBatch(lines)) {
        state.SkipWithError("a console did not receive the whole batch");
        break;
      }
    }
  }
  engine::Debug::SetConsoleEcho(true);
  state.SetItemsProcessed(state.iterations() * kBatch * consoles);
  state.SetLabel("goal: rate >= 30% vs BM_PlainTcpLines/" + std::to_string(consoles));
}
BENCHMARK(BM_StreamToConsoles)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- the same lines on plain sockets ----

// One loopback connection, written and read on this thread: every frame goes out with one write of
// its own, and whatever has arrived is read whenever the writer would have to wait, so the sockets'
// buffers never stall the run.
class SocketPair {
 public:
  bool Open() {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    const bool listening = ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                           ::listen(listener, 1) == 0 &&
                           ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) == 0;
    if (listening) {
      writer_ = ::socket(AF_INET, SOCK_STREAM, 0);
      const int one = 1;
      ::setsockopt(writer_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      if (::connect(writer_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) reader_ = ::accept(listener, nullptr, nullptr);
    }
    ::close(listener);
    return reader_ >= 0;
  }
  ~SocketPair() {
    if (writer_ >= 0) ::close(writer_);
    if (reader_ >= 0) ::close(reader_);
  }
  SocketPair() = default;
  SocketPair(const SocketPair&) = delete;
  SocketPair& operator=(const SocketPair&) = delete;

  // False when the connection failed.
  bool Send(const std::vector<std::uint8_t>& frame) {
    std::size_t at = 0;
    while (at < frame.size()) {
      const ssize_t n = ::send(writer_, frame.data() + at, frame.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        at += static_cast<std::size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (!Read(0)) return false;  // full: take in what has arrived, then go on
      } else {
        return false;
      }
    }
    return true;
  }
  // Reads what arrives within `timeoutMs`, counting whole frames; false when the connection failed.
  bool Read(int timeoutMs) {
    pollfd p{reader_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return true;
    std::uint8_t buffer[65536];
    const ssize_t n = ::recv(reader_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n <= 0) return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    pending_.insert(pending_.end(), buffer, buffer + n);
    std::size_t at = 0;
    while (pending_.size() - at >= 4) {
      const std::uint32_t length = (std::uint32_t{pending_[at]} << 24) | (std::uint32_t{pending_[at + 1]} << 16) |
                                   (std::uint32_t{pending_[at + 2]} << 8) | pending_[at + 3];
      if (pending_.size() - at - 4 < length) break;
      at += 4 + length;
      ++frames_;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
  }
  long Frames() const { return frames_; }

 private:
  int writer_ = -1;
  int reader_ = -1;
  std::vector<std::uint8_t> pending_;  // bytes read, not yet a whole frame
  long frames_ = 0;
};

void BM_PlainTcpLines(benchmark::State& state) {
  const int sockets = static_cast<int>(state.range(0));
  const auto lines = Lines();
  std::vector<std::unique_ptr<SocketPair>> pairs;
  for (int i = 0; i < sockets; ++i) {
    pairs.push_back(std::make_unique<SocketPair>());
    if (!pairs.back()->Open()) {
      state.SkipWithError("no loopback socket");
      return;
    }
  }
  std::vector<std::uint8_t> frame;
  long target = 0;
  for (auto _ : state) {
    bool ok = true;
    for (const auto& line : lines) {
      frame.assign({static_cast<std::uint8_t>(line.size() >> 24), static_cast<std::uint8_t>(line.size() >> 16),
                    static_cast<std::uint8_t>(line.size() >> 8), static_cast<std::uint8_t>(line.size())});
      frame.insert(frame.end(), line.begin(), line.end());
      for (auto& p : pairs) ok &= p->Send(frame);
    }
    target += kBatch;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (auto& p : pairs)
      while (ok && p->Frames() < target && std::chrono::steady_clock::now() < deadline) ok = p->Read(100);
    for (auto& p : pairs) ok &= p->Frames() >= target;
    if (!ok) {
      state.SkipWithError("a plain socket did not receive the whole batch");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch * sockets);
}
BENCHMARK(BM_PlainTcpLines)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- one log call, with and without the capture ----

void LogCall(benchmark::State& state, bool capture) {
  engine::Debug::SetConsoleEcho(false);
  diag::LogService::ResetCaptureForTests();
  if (capture) diag::LogService::LogEventRegister();
  const std::string line = "player 42 picked up item 7 in room 7 after 3.25 s";
  for (auto _ : state) engine::Debug::Log(line);
  diag::LogService::LogEventUnregister();
  diag::LogService::ResetCaptureForTests();
  engine::Debug::SetConsoleEcho(true);
}

void BM_LogCaptureOff(benchmark::State& state) { LogCall(state, false); }
BENCHMARK(BM_LogCaptureOff);

void BM_LogCaptureOn(benchmark::State& state) {
  LogCall(state, true);
  state.SetLabel("goal: time <= 1.3x vs BM_LogCaptureOff");
}
BENCHMARK(BM_LogCaptureOn);

}  // namespace
