#pragma once
// PreLoadResFlowItem: runs the preload of resources (with an extra list) and finishes when it is done.

#include <functional>
#include <vector>

#include "engine/base/multicast.h"
#include "resources/preload_manager.h"
#include "online/simple_flow_manager.h"

namespace online {

class PreLoadResFlowItem : public FlowItemBase {
 public:
  engine::Multicast<int, int, bool> OnPreLoadProgressCallBack;  // (current, count, done)
  std::vector<res::PreloadManager::Row> otherResList;

  void AddOtherPreLoadResources(std::vector<res::PreloadManager::Row> resList) { otherResList = std::move(resList); }

 protected:
  void OnFlowStart(const FlowParas& paras) override;
  void OnFlowFinished() override;

 private:
  void OnProgress(int current, int count);
  std::optional<engine::HandlerId> handler_;
};

}  // namespace online
