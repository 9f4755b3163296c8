#pragma once
// Client controllers: the client-side mirror of the server's services. Every concrete class derived
// from ClientControllerBase and registered with the type registry gets one instance, made by
// ClientControllerManager::Init in depth-first registry order.
//
// Unlike the services, the controllers' hooks are not guarded: an exception ends the loop it is in
// and reaches the caller (the frame's remaining controllers are skipped for that frame).

#include <memory>
#include <vector>

#include <boost/describe/class.hpp>

#include "engine/reflect/type_info.h"

namespace peernet {

class IMessageHandler;
class NetworkClientManager;
class ClientControllerManager;

class ClientControllerBase {
 public:
  virtual ~ClientControllerBase() = default;

  bool Enable() const { return enable_; }
  // true while enabled does nothing; any other set stores the value and runs OnEnable or OnDisable
  // (so disabling twice runs OnDisable twice).
  void SetEnable(bool enable);

  void SetMessageManager(IMessageHandler* msgManager) { msgManager_ = msgManager; }
  void SetNetworkClientManager(NetworkClientManager* netManager) { netManager_ = netManager; }
  void SetNetControllerManager(ClientControllerManager* controllerManager) { controllerManager_ = controllerManager; }

  virtual void OnInit() {}
  virtual void OnStart() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnStop() {}
  virtual void OnUpdate(float /*deltaTime*/) {}

 protected:
  // Links set by the manager that made the controller; they outlive it.
  IMessageHandler* msgManager_ = nullptr;
  NetworkClientManager* netManager_ = nullptr;
  ClientControllerManager* controllerManager_ = nullptr;

 private:
  bool enable_ = false;
};

BOOST_DESCRIBE_STRUCT(ClientControllerBase, (), ())

class ClientControllerManager {
 public:
  void Init(NetworkClientManager* netManager);
  // One instance of `type`; an already registered class logs "Repeat to add service:" + its full name
  // and gives the existing one. Null when the class cannot be made.
  ClientControllerBase* Add(const engine::TypeInfo& type);
  template <class T>
  T* Add() {
    return dynamic_cast<T*>(Add(engine::TypeOf<T>()));
  }
  template <class T>
  T* Get() const {
    for (const auto& entry : allService_)
      if (entry.type == &engine::TypeOf<T>()) return dynamic_cast<T*>(entry.controller.get());
    return nullptr;
  }

  void StartAll();
  void Update(float deltaTime);
  void StopAll();
  std::size_t Count() const { return allService_.size(); }

 private:
  struct Entry {
    const engine::TypeInfo* type;
    std::unique_ptr<ClientControllerBase> controller;
  };
  std::vector<Entry> allService_;  // insertion order
  NetworkClientManager* netManager_ = nullptr;
};

}  // namespace peernet
