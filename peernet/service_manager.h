#pragma once
// Services of a server: each concrete class derived from ServiceBase (and registered with the type
// registry, naming ServiceBase or another service as its described base) gets one instance. The manager
// creates them in depth-first registry order, runs their hooks and pumps them once per frame. Every
// hook is guarded per service: one that throws is logged and the others still get the call.

#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include <boost/describe/class.hpp>

#include "engine/reflect/type_info.h"

namespace peernet {

class IMessageHandler;
class NetworkServerManager;
class ServiceManager;

class ServiceBase {
 public:
  virtual ~ServiceBase() = default;

  bool Enable() const { return enable_; }
  // Acts only on a change: OnEnable or OnDisable.
  void SetEnable(bool enable);

  void SetNetworkServerManager(NetworkServerManager* netManager) { netManager_ = netManager; }
  void SetMessageManager(IMessageHandler* msgManager) { msgManager_ = msgManager; }
  void SetServiceManager(ServiceManager* serviceManager) { serviceManager_ = serviceManager; }

  virtual void OnInit() {}
  virtual void OnStart() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnStop() {}
  virtual void OnUpdate(float /*deltaTime*/) {}

 protected:
  // Links set by the manager that made the service; they outlive it.
  NetworkServerManager* netManager_ = nullptr;
  IMessageHandler* msgManager_ = nullptr;
  ServiceManager* serviceManager_ = nullptr;

 private:
  bool enable_ = false;
};

BOOST_DESCRIBE_STRUCT(ServiceBase, (), ())

class ServiceManager {
 public:
  // Empties the table, adds one of every concrete registered service class, then OnInit on each.
  void Init(NetworkServerManager* netManager);
  // One instance of `type`; an already registered class logs "Repeat to add service:" + its full
  // name and gives the existing instance. Null when the class cannot be made.
  ServiceBase* Add(const engine::TypeInfo& type);
  template <class T>
  T* Add() {
    return dynamic_cast<T*>(Add(engine::TypeOf<T>()));
  }
  // The instance of exactly class T, or null.
  template <class T>
  T* Get() const {
    for (const auto& entry : allService_)
      if (entry.type == &engine::TypeOf<T>()) return dynamic_cast<T*>(entry.service.get());
    return nullptr;
  }

  void StartAll();
  void Update(float deltaTime);
  void StopAll();
  bool IsStart() const { return isStart_; }
  std::size_t Count() const { return allService_.size(); }

 private:
  struct Entry {
    const engine::TypeInfo* type;
    std::unique_ptr<ServiceBase> service;
  };
  template <class Fn>
  void Guarded(ServiceBase& service, Fn&& fn);

  std::vector<Entry> allService_;  // insertion order
  NetworkServerManager* netManager_ = nullptr;
  bool isStart_ = false;
};

}  // namespace peernet
