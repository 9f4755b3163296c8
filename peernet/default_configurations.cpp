// The default assemblies of both sides.
#include "peernet/auto_reconnect_plugin.h"
#include "peernet/data_type_msg_process_plugin.h"
#include "peernet/keep_alive_plugins.h"
#include "peernet/side_configurations.h"

namespace peernet {

std::shared_ptr<ClientConfiguration> ClientConfiguration::NewDefaultConfiguration(
    std::shared_ptr<INetworkTransport> transport) {
  // The transport pointer is moved on into the configuration, so it must not be used later in this
  // function.
  auto configuration = std::make_shared<ClientConfiguration>(std::move(transport));
  // The plugins are only built and added here; DataTypeMsgProcessPlugin::Config throws until
  // networkCommon is set.
  configuration->AddPlugin(std::make_shared<DataTypeMsgProcessPlugin>())
      .AddPlugin(std::make_shared<NetHeartBeatPingPlugin>())
      .AddPlugin(std::make_shared<NetPingPlugin>())
      .AddPlugin(std::make_shared<AutoReconnectPlugin>());
  return configuration;
}

std::shared_ptr<ServerConfiguration> ServerConfiguration::NewDefaultConfiguration(
    std::shared_ptr<INetworkTransport> transport) {
  auto configuration = std::make_shared<ServerConfiguration>(std::move(transport));
  // The Pong plugins stand where the client has the Ping ones, so change the two lists together;
  // AutoReconnectPlugin is added on the client only.
  configuration->AddPlugin(std::make_shared<DataTypeMsgProcessPlugin>())
      .AddPlugin(std::make_shared<NetHeartBeatPongPlugin>())
      .AddPlugin(std::make_shared<NetPongPlugin>());
  return configuration;
}

}  // namespace peernet
