/*
 * Creates the registered controllers, links them to their managers and drives their hooks in
 * insertion order. Init builds the list, StartAll starts and enables, Update passes on the frame
 * time, and StopAll disables, stops and destroys. The list owns the controllers, so pointers from
 * Add or Get end with StopAll or another Init.
 */
#include "peernet/client_controllers.h"

#include "engine/base/log.h"
#include "engine/reflect/type_registry.h"
#include "peernet/network_managers.h"
#include "peernet/reflection_tool.h"

namespace peernet {

void ClientControllerBase::SetEnable(bool enable) {
  if (enable_ && enable) return;
  // Stored before the hook runs, so OnEnable and OnDisable already see the new state.
  enable_ = enable;
  if (enable) OnEnable();
  else OnDisable();
}

void ClientControllerManager::Init(NetworkClientManager* netManager) {
  netManager_ = netManager;
  allService_.clear();
  // Uncached: a class registered after an earlier listing must still be found.
  for (const engine::TypeInfo* type : ReflectionTool::FindFastGetChildTypes(engine::TypeOf<ClientControllerBase>(), true)) {
    if (type->is_abstract) continue;
    Add(*type);
  }
  // A separate loop after all are made, so OnInit can Get another controller whatever the creation
  // order.
  for (auto& entry : allService_) entry.controller->OnInit();
}

ClientControllerBase* ClientControllerManager::Add(const engine::TypeInfo& type) {
  for (const auto& entry : allService_) {
    if (entry.type != &type) continue;
    engine::Debug::Log("Repeat to add service:" + type.full_name);
    return entry.controller.get();
  }
  auto controller = engine::TypeRegistry::Instance().Create<ClientControllerBase>(type.full_name);
  if (!controller) return nullptr;
  // The links are set after construction, so a controller's constructor cannot use them; OnInit is
  // the first hook that can.
  controller->SetMessageManager(netManager_ ? netManager_->MsgManager() : nullptr);
  controller->SetNetworkClientManager(netManager_);
  controller->SetNetControllerManager(this);
  allService_.push_back(Entry{&type, std::move(controller)});
  return allService_.back().controller.get();
}

void ClientControllerManager::StartAll() {
  for (auto& entry : allService_) {
    entry.controller->OnStart();
    // A controller that enabled itself in OnStart is not enabled again.
    if (!entry.controller->Enable()) entry.controller->SetEnable(true);
  }
}

void ClientControllerManager::Update(float deltaTime) {
  for (auto& entry : allService_) entry.controller->OnUpdate(deltaTime);
}

void ClientControllerManager::StopAll() {
  for (auto& entry : allService_) {
    // Disabling comes first, so OnDisable runs before OnStop, even for a controller that is
    // already disabled.
    entry.controller->SetEnable(false);
    entry.controller->OnStop();
  }
  allService_.clear();
  // The network manager goes away with the stop; a controller added afterwards must not be linked to it.
  netManager_ = nullptr;
}

}  // namespace peernet
