#pragma once
// HotupdateFlowItem: finds the hot-update path of the device's channel in the table "HotUpdatePathData.txt"
// beside the region table, and runs the hot update of asset bundles from it (at once "no update" in a build
// that does not load from bundles).

#include <optional>
#include <string>

#include "engine/base/multicast.h"
#include "resources/hot_update_manager.h"
#include "online/simple_flow_manager.h"

namespace online {

// The hot-update table's address: the region table's address with only its final path segment replaced by
// "HotUpdatePathData.txt" (its query and fragment dropped, since they belonged to the region table). Throws
// engine::Exception for an address without a path.
std::string HotUpdateTableURL(const std::string& regionTableURL);

// What a hot-update status does to the item: finish it, fail it, or keep it waiting (progress, and a needed
// application update, which leaves the flow waiting by design).
enum class HotUpdateOutcome { Finish, Fail, Wait };
HotUpdateOutcome HotUpdateOutcomeOf(res::HotUpdateStatusEnum status);

class HotupdateFlowItem : public FlowItemBase {
 public:
  engine::Multicast<const res::HotUpdateStatusInfo&> OnHotUpdateStatus;

 protected:
  void OnFlowStart(const FlowParas& paras) override;

 private:
  void OnStatus(std::uint64_t run, const res::HotUpdateStatusInfo& info);
  void FinishRun(std::uint64_t run, const std::optional<std::string>& error);

  std::uint64_t run_ = 0;
  bool finished_ = false;
  bool needsApplication_ = false;
};

}  // namespace online
