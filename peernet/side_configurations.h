#pragma once
// The two sides' configurations. ClientConfiguration adds the ping and reconnect switches: its Init
// first switches the plug-in registered under 4 (ping) and under 99 (reconnect) on or off, then does
// the common Init. ServerConfiguration adds nothing.
//
// The plug-ins of those keys take the switch through ISwitchablePlugin. The default assemblies of both
// sides (data, heartbeat, ping and reconnect plug-ins) are made where those plug-ins are defined.

#include <memory>

#include "peernet/net_configuration.h"
#include "peernet/net_property.h"

namespace peernet {

// A plug-in that can be switched on and off from its configuration. Switching the reconnect plug-in off
// also clears its reconnecting state and stops its thread.
class ISwitchablePlugin {
 public:
  virtual ~ISwitchablePlugin() = default;
  virtual void SetEnable(bool enable) = 0;
};

class ClientConfiguration : public NetConfiguration {
 public:
  static constexpr std::uint8_t kPingPluginKey = static_cast<std::uint8_t>(NetProperty::Pong);

  using NetConfiguration::NetConfiguration;

  // The data plug-in, the heartbeat ask, ping and reconnect plug-ins, in that order.
  static std::shared_ptr<ClientConfiguration> NewDefaultConfiguration(std::shared_ptr<INetworkTransport> transport);

  ClientConfiguration& EnablePing() {
    enablePing_ = true;
    return *this;
  }
  ClientConfiguration& EnableReconnect() {
    enableReconnect_ = true;
    return *this;
  }
  bool PingEnabled() const { return enablePing_; }
  bool ReconnectEnabled() const { return enableReconnect_; }
  NetMsgProcessPluginBase* GetReconnectPlugin() const { return GetPlugin(kReconnectPluginKey); }

  void Init(INetworkHost& networkCommon) override {
    if (auto* ping = dynamic_cast<ISwitchablePlugin*>(GetPlugin(kPingPluginKey))) ping->SetEnable(enablePing_);
    if (auto* reconnect = dynamic_cast<ISwitchablePlugin*>(GetReconnectPlugin())) reconnect->SetEnable(enableReconnect_);
    NetConfiguration::Init(networkCommon);
  }

 private:
  bool enablePing_ = false;
  bool enableReconnect_ = false;
};

class ServerConfiguration : public NetConfiguration {
 public:
  using NetConfiguration::NetConfiguration;

  // The data plug-in, the heartbeat answer and pong plug-ins, in that order.
  static std::shared_ptr<ServerConfiguration> NewDefaultConfiguration(std::shared_ptr<INetworkTransport> transport);

  // A connection that has sent nothing for this long is dropped with Timeout; 0 keeps silent
  // connections for ever. A client's heartbeat asks about 7.5 s after silence, then every 8 s, so the
  // 30 s default only drops clients that are gone or stuck.
  ServerConfiguration& SetIdleTimeout(int milliseconds) {
    idleTimeoutMs_ = milliseconds < 0 ? 0 : milliseconds;
    return *this;
  }
  int IdleTimeout() const { return idleTimeoutMs_; }
  // A connection that has not logged in this long after connecting is dropped with Timeout, even when
  // it keeps sending keep-alive frames; 0 waits for ever.
  ServerConfiguration& SetLoginTimeout(int milliseconds) {
    loginTimeoutMs_ = milliseconds < 0 ? 0 : milliseconds;
    return *this;
  }
  int LoginTimeout() const { return loginTimeoutMs_; }

 private:
  int idleTimeoutMs_ = 30000;
  int loginTimeoutMs_ = 10000;
};

}  // namespace peernet
