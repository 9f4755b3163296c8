#pragma once
// StatisticalNetPlugin: counts the messages a plug-in client sends (through the plug-ins, heartbeats
// included) and receives. Sends arrive from the main thread and the heartbeat's thread and receives from the
// transport's, so the counters are kept under a lock and read as a copy.

#include <mutex>

#include "online/net_plugin_base.h"
#include "online/net_statistics.h"

namespace online {

class StatisticalNetPlugin : public NetPluginBase {
 public:
  void OnReceiveMsg(const NetWorkMessage&) override {
    std::lock_guard guard(m_lock);
    ++statistics.PacketsReceived;
  }
  void OnSendMsg(const std::string&, core::JsonObject&) override {
    std::lock_guard guard(m_lock);
    ++statistics.PacketsSent;
  }

  NetStatistics Statistics() const {
    std::lock_guard guard(m_lock);
    return statistics;
  }
  void Reset() {
    std::lock_guard guard(m_lock);
    statistics.Reset();
  }

 private:
  mutable std::mutex m_lock;  // guards statistics
  NetStatistics statistics;
};

}  // namespace online
