/*
 * Creates the registered service classes and takes them through their life: Init, StartAll, Update
 * once per frame, StopAll. The hooks run in the order of allService_, through Guarded, which logs
 * a std::exception and lets the loop go on to the next service. Update does nothing before
 * StartAll, and StopAll destroys the services, so another start needs Init again.
 */
#include "peernet/service_manager.h"

#include "engine/base/log.h"
#include "engine/reflect/type_registry.h"
#include "peernet/network_managers.h"
#include "peernet/reflection_tool.h"

namespace peernet {

void ServiceBase::SetEnable(bool enable) {
  if (enable == enable_) return;
  // Set before the hook runs, so Enable() already gives the new value inside it.
  enable_ = enable;
  if (enable) OnEnable();
  else OnDisable();
}

template <class Fn>
void ServiceManager::Guarded(ServiceBase& service, Fn&& fn) {
  try {
    fn(service);
  } catch (const std::exception& e) {
    engine::Debug::LogError(engine::ExceptionText(e));
  }
}

void ServiceManager::Init(NetworkServerManager* netManager) {
  netManager_ = netManager;
  allService_.clear();
  // Uncached: a class registered after an earlier listing must still be found.
  for (const engine::TypeInfo* type : ReflectionTool::FindFastGetChildTypes(engine::TypeOf<ServiceBase>(), true)) {
    if (type->is_abstract) continue;
    Add(*type);
  }
  // A second pass, so that OnInit can already Get any other service made above.
  for (auto& entry : allService_) Guarded(*entry.service, [](ServiceBase& s) { s.OnInit(); });
}

ServiceBase* ServiceManager::Add(const engine::TypeInfo& type) {
  for (const auto& entry : allService_) {
    if (entry.type != &type) continue;
    engine::Debug::Log("Repeat to add service:" + type.full_name);
    return entry.service.get();
  }
  auto service = engine::TypeRegistry::Instance().Create<ServiceBase>(type.full_name);
  if (!service) return nullptr;
  service->SetServiceManager(this);
  service->SetNetworkServerManager(netManager_);
  service->SetMessageManager(netManager_ ? netManager_->MsgManager() : nullptr);
  allService_.push_back(Entry{&type, std::move(service)});
  return allService_.back().service.get();
}

void ServiceManager::StartAll() {
  for (auto& entry : allService_)
    Guarded(*entry.service, [](ServiceBase& s) {
      // Both calls share one guard: a service whose OnStart throws is not enabled.
      s.OnStart();
      s.SetEnable(true);
    });
  isStart_ = true;
}

void ServiceManager::Update(float deltaTime) {
  if (!isStart_) return;
  for (auto& entry : allService_) Guarded(*entry.service, [deltaTime](ServiceBase& s) { s.OnUpdate(deltaTime); });
}

void ServiceManager::StopAll() {
  for (auto& entry : allService_) {
    // Separate guards, so OnStop still runs when OnDisable throws.
    Guarded(*entry.service, [](ServiceBase& s) { s.SetEnable(false); });
    Guarded(*entry.service, [](ServiceBase& s) { s.OnStop(); });
  }
  allService_.clear();
  isStart_ = false;
  // The network manager goes away with the stop; a service added afterwards must not be linked to it.
  netManager_ = nullptr;
}

}  // namespace peernet
