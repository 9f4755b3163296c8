#pragma once
// SelectServerFlowItem: chooses the game server. In Release a random server of the region's server table
// (SelectSeverController); without a region or without a matching server, the packaged "SelectNetworkData"
// row named by the channel property "NetworkID". In other modes the owner chooses (OnSelectServerLocal).

#include <functional>

#include "engine/base/multicast.h"
#include "online/select_network_data.h"
#include "online/simple_flow_manager.h"

namespace online {

class SelectServerFlowItem : public FlowItemBase {
 public:
  using Completion = std::function<void(const SelectNetworkData&)>;

  engine::Multicast<const SelectNetworkData&> OnSelectServerCompleted;
  // Outside Release: receives the completion entry point and calls it with the row chosen.
  std::function<void(Completion)> OnSelectServerLocal;

  void SelectServerCompleted(const SelectNetworkData& select);

 protected:
  void OnFlowStart(const FlowParas& paras) override;

 private:
  void UsePackagedServer();
  std::uint64_t run_ = 0;
};

}  // namespace online
