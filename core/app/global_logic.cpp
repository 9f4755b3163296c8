/*
 * Creates global logic objects by class name and updates them in turn. InitLogic enters each
 * object in two places: the registry, which owns it and answers lookups by name, and a list of raw
 * pointers, which keeps the creation order that the name-sorted map would lose. OnUpdate walks
 * that list once Init has subscribed it.
 */
#include "core/app/global_logic.h"

#include <stdexcept>
#include <typeinfo>

#include "core/app/application_manager.h"
#include "engine/base/log.h"
#include "engine/reflect/type_registry.h"

namespace core {

std::map<std::string, std::unique_ptr<IApplicationGlobalLogic>, std::less<>>& GlobalLogicManager::Registry() {
  static std::map<std::string, std::unique_ptr<IApplicationGlobalLogic>, std::less<>> registry;
  return registry;
}

std::vector<IApplicationGlobalLogic*>& GlobalLogicManager::List() {
  static std::vector<IApplicationGlobalLogic*> list;  // creation order
  return list;
}

void GlobalLogicManager::Init() {
  ApplicationManager::s_OnApplicationUpdate.Add<&GlobalLogicManager::OnUpdate>();
}

void GlobalLogicManager::InitLogic(const std::string& logicName) {
  if (Registry().contains(logicName)) throw engine::Exception(logicName + " is Inited!");
  auto& types = engine::TypeRegistry::Instance();
  const engine::TypeInfo* type = types.Find(logicName);
  if (!type) throw std::logic_error("Operation is not valid due to the current state of the object.");
  if (!type->IsA(engine::TypeOf<IApplicationGlobalLogic>())) throw std::bad_cast();
  std::unique_ptr<IApplicationGlobalLogic> logic = types.Create<IApplicationGlobalLogic>(logicName);
  if (!logic) throw std::logic_error("Operation is not valid due to the current state of the object.");
  IApplicationGlobalLogic* raw = logic.get();
  // Registered before its Init runs, so the object can already be found by name from there.
  Registry().emplace(logicName, std::move(logic));
  List().push_back(raw);
  engine::Guarded("", [raw] { raw->Init(); });
}

IApplicationGlobalLogic* GlobalLogicManager::Find(const std::string& logicName) {
  auto it = Registry().find(logicName);
  return it == Registry().end() ? nullptr : it->second.get();
}

void GlobalLogicManager::ThrowNotFound(const std::string& name) { throw engine::Exception("not find " + name); }

void GlobalLogicManager::OnUpdate() {
  auto& list = List();
  // Indexing and rereading the size allow an Update to call InitLogic: the list may grow, and the
  // new object is updated in the same pass.
  for (std::size_t i = 0; i < list.size(); ++i) {
    IApplicationGlobalLogic* logic = list[i];
    engine::Guarded("", [logic] { logic->Update(); });
  }
}

void GlobalLogicManager::ResetForTests() {
  // The pointers go before the objects they refer to.
  List().clear();
  Registry().clear();
}

}  // namespace core
