#pragma once
// PingNetPlugin: measures the round trip to a plug-in client's server. Each per-frame step, when no echo is
// running, starts one (ping_probe.h: ICMP, raw ICMP or a TCP connect to the server's port) on a worker
// thread, so a frame never waits for it; a reply sets Ping (milliseconds) and the way it was measured, and
// a failed echo (no reply within the time-out, unreachable) changes nothing.
//
// The echo can be replaced (tests, other platforms). OnDispose and the destructor stop a running echo and
// join its thread.

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <thread>

#include "online/net_client_manager.h"
#include "online/net_plugin_base.h"
#include "online/ping_probe.h"

namespace online {

class PingNetPlugin : public NetPluginBase {
 public:
  using EchoFunction =
      std::function<std::optional<PingFigure>(const RemoteEndPoint& to, std::chrono::milliseconds timeout, std::stop_token)>;
  static constexpr std::chrono::milliseconds c_timeOut{5000};

  ~PingNetPlugin() override { Stop(); }

  void Update() override;
  void OnDispose() override { Stop(); }

  // Milliseconds of the last echo that was answered; 0 until one is.
  std::int64_t Ping() const { return m_ping; }
  PingMethod Method() const { return m_method; }
  bool EchoRunning() const { return m_running; }
  // The end point the last echo went to.
  std::optional<online::RemoteEndPoint> LastEndPoint() const { return remoteIPEndPort; }
  // Replaces the echo; call before the first step.
  void SetEcho(EchoFunction echo) { m_echo = std::move(echo); }

 private:
  void Stop();

  EchoFunction m_echo = [](const online::RemoteEndPoint& to, std::chrono::milliseconds timeout, std::stop_token stop) {
    return ProbeRoundTrip(to.address, to.port, timeout, stop);
  };
  std::atomic<std::int64_t> m_ping{0};
  std::atomic<PingMethod> m_method{PingMethod::None};
  std::atomic<bool> m_running{false};
  std::optional<online::RemoteEndPoint> remoteIPEndPort;
  std::jthread m_worker;
};

}  // namespace online
