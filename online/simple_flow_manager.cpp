/*
 * Runs registered steps on request: an item is stored under its class name, found by that name and
 * started, and both its own callbacks and its runner's hear of the start and the finish. A started
 * item stays unfinished until something calls Finish on it. The runner remembers the last item it
 * started as current and keeps it there after the finish.
 */
#include "online/simple_flow_manager.h"

namespace online {

void FlowItemBase::Start(const FlowParas& paras) {
  engine::Debug::Log("FlowItemBase.start:" + Name());
  // A disabled item counts as a success: the finish callbacks get no error, and neither the hooks
  // nor OnStart run, so an owner that chains on the finish moves on.
  if (!Enable) {
    RaiseFinished(std::nullopt);
    return;
  }
  OnFlowStart(paras);
  OnStart.Raise(*this);
  if (flowManager != nullptr) flowManager->OnStart.Raise(*this);
}

void FlowItemBase::Finish(const std::optional<std::string>& error) {
  engine::Debug::Log("FlowItemBase.Finish:" + Name() + " error:" + error.value_or(""));
  OnFlowFinished();
  RaiseFinished(error);
}

void FlowItemBase::RaiseFinished(const std::optional<std::string>& error) {
  OnFinished.Raise(*this, error);
  if (flowManager != nullptr) flowManager->OnFinished.Raise(*this, error);
}

void SimpleFlowManager::AddFlowItem(std::shared_ptr<FlowItemBase> item) {
  if (!item) return;
  item->flowManager = this;
  std::string name = item->Name();
  allFlowItems.insert_or_assign(name, std::move(item));
}

void SimpleFlowManager::AddFlowItems(const std::vector<std::shared_ptr<FlowItemBase>>& items) {
  for (const auto& item : items) AddFlowItem(item);
}

void SimpleFlowManager::RemoveFlowItem(const std::string& name) { allFlowItems.erase(name); }

void SimpleFlowManager::RunFlowItem(const std::string& name, bool forceRestartIfSameName, const FlowParas& paras) {
  auto it = allFlowItems.find(name);
  if (it == allFlowItems.end()) {
    engine::Debug::LogError("No Flow Item：" + name);
    return;
  }
  // Hold the item: a callback may replace it in the runner while it runs.
  std::shared_ptr<FlowItemBase> item = it->second;
  if (current_ && current_->Name() == name) {
    // Finishing does not clear current_, so without the force flag even a finished item is not run
    // again while it is still the current one.
    if (forceRestartIfSameName) {
      current_ = item;
      item->Start(paras);
    }
    return;
  }
  // Set before Start, so that callbacks raised inside it see the new item, and one that runs a
  // further item is not overwritten afterwards.
  current_ = item;
  item->Start(paras);
}

std::optional<std::any> SimpleFlowManager::GetVariable(const std::string& key) const {
  auto it = globalVariables.find(key);
  if (it == globalVariables.end()) return std::nullopt;
  return it->second;
}

}  // namespace online
