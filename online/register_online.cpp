/*
 * Fills the type registry with the network services, sockets, panels and input events of the
 * online layer, and then makes the two events known to the input manager.
 */
#include "online/register_online.h"

#include "core/input/input_manager.h"
#include "engine/reflect/type_registry.h"
#include "online/json_network_service.h"
#include "online/kcp_service.h"
#include "online/network_events.h"
#include "online/ping_gui.h"
#include "online/test_ip.h"
#include "online/protocol_network_service.h"
#include "online/socket_service.h"

namespace online {

// Must run before one of these classes is looked up by name in the registry.
void RegisterOnlineTypes() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<INetworkInterface>();
  registry.Register<JsonNetworkService>();
  registry.Register<ProtocolNetworkService>();
  registry.Register<ProtocolService>();
  registry.Register<SocketBase>();
  registry.Register<SocketService>();
  registry.Register<KCPService>();
  registry.Register<PingGUI>();  // developer panels, added to scenes by name
  registry.Register<TestIP>();
  registry.Register<InputNetworkMessageEvent>();
  registry.Register<InputNetworkConnectStatusEvent>();
  // The type registry and the input manager keep separate registrations, so both events are
  // entered in each.
  core::InputManager::RegisterEventType<InputNetworkMessageEvent>();
  core::InputManager::RegisterEventType<InputNetworkConnectStatusEvent>();
}

}  // namespace online
