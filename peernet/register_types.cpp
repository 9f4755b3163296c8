/*
 * Calls the service, controller and discovery registrations, then registers the two test
 * components itself; it must run before ServiceManager::Init, which creates services only from
 * classes registered by then.
 */
#include "peernet/register_types.h"

#include "engine/reflect/type_registry.h"
#include "peernet/lan_discovery.h"
#include "peernet/login_controller.h"
#include "peernet/login_service.h"
#include "peernet/test_network_client.h"
#include "peernet/test_network_server.h"

namespace peernet {

void RegisterPeernetTypes() {
  RegisterLoginService();
  RegisterLoginController();
  RegisterDiscoveryTypes();
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<TestNetworkClient>();
  registry.Register<TestNetworkServer>();
}

}  // namespace peernet
