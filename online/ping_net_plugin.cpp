/*
 * Runs at most one echo at a time: Update starts it on m_worker and returns, the worker passes its
 * figure back through atomics, and Stop cancels and joins it.
 */
#include "online/ping_net_plugin.h"

#include "engine/base/log.h"

namespace online {

void PingNetPlugin::Update() {
  if (s_network == nullptr) {
    engine::Debug::Log("s_network is null");
    return;
  }
  if (m_running) return;  // one echo at a time
  if (m_worker.joinable()) m_worker.join();  // finished: nothing to wait for
  auto to = s_network->RemoteIPEndPort();
  if (!to || to->address.empty()) return;
  remoteIPEndPort = to;
  // Set before the thread starts, so the next Update sees a running echo even if the worker has
  // not been scheduled yet.
  m_running = true;
  m_worker = std::jthread([this, echo = m_echo, target = *to](std::stop_token stop) {
    try {
      if (auto figure = echo(target, c_timeOut, stop)) {
        m_ping = figure->milliseconds;
        m_method = figure->method;
      }
    } catch (const std::exception& e) {
      engine::Debug::LogException(e);
    }
    m_running = false;
  });
}

void PingNetPlugin::Stop() {
  if (!m_worker.joinable()) return;
  m_worker.request_stop();
  m_worker.join();
  m_worker = std::jthread();
  m_running = false;
}

}  // namespace online
