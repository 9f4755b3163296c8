#pragma once
// SimpleFlowManager: a runner of named steps (flow items) that share a bag of variables.
//
// The runner does not chain the items: its owner starts one by name and decides in the finish callback which
// runs next. An item is keyed by the simple name of its class, so a second item of the same class replaces
// the first. Starting another item never stops the one before; it only changes which item is current.
//
// Callbacks and item code are not guarded: an exception reaches the caller of RunFlowItem or Finish.
// Main thread only.

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/multicast.h"
#include "engine/reflect/ordered_map.h"
#include "engine/reflect/type_name.h"

namespace online {

class SimpleFlowManager;
class FlowItemBase;

using FlowParas = std::vector<std::any>;
// An absent error text is success.
using FlowFinishedCallBack = engine::Multicast<FlowItemBase&, const std::optional<std::string>&>;
using FlowStartCallBack = engine::Multicast<FlowItemBase&>;

class FlowItemBase : public std::enable_shared_from_this<FlowItemBase> {
 public:
  virtual ~FlowItemBase() = default;

  SimpleFlowManager* flowManager = nullptr;  // the runner it was added to (it owns the item)
  bool Enable = true;
  FlowStartCallBack OnStart;
  FlowFinishedCallBack OnFinished;

  // The simple name of the item's class: its key in the runner.
  std::string Name() const { return std::string(engine::SimpleNameOf(engine::DemangledName(typeid(*this)))); }

  void Start(const FlowParas& paras);
  void Finish(const std::optional<std::string>& error);

 protected:
  virtual void OnFlowStart(const FlowParas& /*paras*/) {}
  virtual void OnFlowFinished() {}

 private:
  void RaiseFinished(const std::optional<std::string>& error);
};

class SimpleFlowManager {
 public:
  FlowStartCallBack OnStart;
  FlowFinishedCallBack OnFinished;

  void AddFlowItem(std::shared_ptr<FlowItemBase> item);
  void AddFlowItems(const std::vector<std::shared_ptr<FlowItemBase>>& items);
  void RemoveFlowItem(const std::string& name);

  template <class T>
  std::shared_ptr<T> GetFlowItem() const {
    auto it = allFlowItems.find(std::string(engine::SimpleTypeName<T>()));
    return it == allFlowItems.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
  }

  void RunFlowItem(const std::string& name, bool forceRestartIfSameName = false, const FlowParas& paras = {});
  template <class T>
  void RunFlowItem(bool forceRestartIfSameName = false, const FlowParas& paras = {}) {
    RunFlowItem(std::string(engine::SimpleTypeName<T>()), forceRestartIfSameName, paras);
  }

  std::shared_ptr<FlowItemBase> CurrentRunFlowItem() const { return current_; }

  void SetVariable(const std::string& key, std::any value) { globalVariables[key] = std::move(value); }
  // The value, or none for a missing key.
  std::optional<std::any> GetVariable(const std::string& key) const;
  // The value as T; none for a missing key; std::bad_any_cast for a value of another type.
  template <class T>
  std::optional<T> GetVariable(const std::string& key) const {
    auto it = globalVariables.find(key);
    if (it == globalVariables.end()) return std::nullopt;
    return std::any_cast<T>(it->second);
  }

  engine::OrderedMap<std::string, std::shared_ptr<FlowItemBase>> allFlowItems;
  std::map<std::string, std::any, std::less<>> globalVariables;

 private:
  friend class FlowItemBase;
  std::shared_ptr<FlowItemBase> current_;
};

}  // namespace online
