/*
 * Runs the server choice as one step of a flow and ends the step through Finish. In Release the
 * choice comes from a downloaded list, otherwise from the owner's callback, and UsePackagedServer
 * is the fallback for both. Each successful path meets in SelectServerCompleted, which tells the
 * listeners before it finishes the step.
 */
#include "online/select_server_flow_item.h"

#include "core/app/application_manager.h"
#include "core/data/data_generate.h"
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "engine/math/random.h"
#include "online/prepare_flow_settings.h"
#include "online/prepare_tables.h"
#include "online/select_sever_controller.h"
#include "sdk/sdk_manager.h"

namespace online {

void SelectServerFlowItem::OnFlowStart(const FlowParas&) {
  // Numbers this start. The callbacks below keep the number, so an answer meant for an earlier
  // start is ignored once the step has been started again.
  const std::uint64_t run = ++run_;
  engine::Debug::Log("开始选服");
  std::optional<GameServerAreaData> region;
  // Without a flow manager the region stays empty, which in Release leads to the packaged server.
  if (flowManager) region = flowManager->GetVariable<GameServerAreaData>(std::string(P_GameServerAreaData));
  if (PrepareAppMode() == core::AppMode::Release) {
    engine::Debug::Log(std::string(" Application.isMobilePlatform:") +
                       (engine::Application::IsMobilePlatform() ? "True" : "False"));
    if (!region) {
      engine::Debug::LogError("SelectServerFlowItem: no region was chosen");
      UsePackagedServer();
      return;
    }
    const std::string channel =
        sdk::SDKManager::GetProperties("ChannelName", std::string("GameCenter")).value_or("GameCenter");
    // The callback holds only a weak pointer, so a slow download does not keep the item alive; if
    // the item is gone, the answer is dropped.
    std::weak_ptr<FlowItemBase> weak = weak_from_this();
    SelectSeverController::Start(
        region->m_SelectServerURL, core::ApplicationManager::Version(), kPlatformAndroid, channel,
        [weak, run](const std::optional<std::vector<SelectNetworkData>>& list) {
          auto item = std::static_pointer_cast<SelectServerFlowItem>(weak.lock());
          if (!item || item->run_ != run) return;
          // No list (the download failed) and an empty list (no row matched) are handled alike, by
          // the packaged server.
          if (list && !list->empty()) {
            // The pick is used directly as an index, so for three rows it has to be 0, 1 or 2.
            int pick = engine::Random::Range(0, static_cast<int>(list->size()));
            item->SelectServerCompleted((*list)[static_cast<std::size_t>(pick)]);
            return;
          }
          engine::Debug::LogError("没有合适的服务器！");
          item->UsePackagedServer();
        });
    return;
  }
  if (OnSelectServerLocal) {
    std::weak_ptr<FlowItemBase> weak = weak_from_this();
    // The step stays open until the owner calls this completion, which may happen long after
    // OnFlowStart has returned.
    OnSelectServerLocal([weak, run](const SelectNetworkData& row) {
      auto item = std::static_pointer_cast<SelectServerFlowItem>(weak.lock());
      if (item && item->run_ == run) item->SelectServerCompleted(row);
    });
    return;
  }
  // No one to choose: the packaged server, so that the flow still ends.
  engine::Debug::LogError("SelectServerFlowItem.OnSelectServerLocal is null!");
  UsePackagedServer();
}

void SelectServerFlowItem::UsePackagedServer() {
  const std::string id = sdk::SDKManager::GetProperties("NetworkID", std::string("3")).value_or("3");
  try {
    std::shared_ptr<SelectNetworkData> row = core::DataGenerateManager<SelectNetworkData>::GetData(id);
    if (!row) throw engine::Exception("no packaged server ->" + id + "<-");
    SelectServerCompleted(*row);
  } catch (const std::exception& e) {
    engine::Debug::LogError(engine::ExceptionText(e));
    // With no packaged row left to try, the step still ends, now with an error text where success
    // passes none.
    Finish("No server: " + engine::ExceptionText(e));
  }
}

void SelectServerFlowItem::SelectServerCompleted(const SelectNetworkData& select) {
  engine::Debug::Log("选服完成:" + select.m_key);
  OnSelectServerCompleted.Raise(select);
  Finish(std::nullopt);
}

}  // namespace online
