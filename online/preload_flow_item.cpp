/*
 * Listens to the shared preload progress event, starts the load, and turns its reports into
 * callbacks and finally a finished item.
 */
#include "online/preload_flow_item.h"

#include "engine/base/log.h"

namespace online {

void PreLoadResFlowItem::OnFlowStart(const FlowParas&) {
  engine::Debug::Log("开始预加载");
  if (!handler_) {
    // A weak pointer, so the subscription does not keep the item alive.
    std::weak_ptr<FlowItemBase> weak = weak_from_this();
    handler_ = res::PreloadManager::progressCallBack.Add([weak](int current, int count) {
      if (auto item = std::static_pointer_cast<PreLoadResFlowItem>(weak.lock())) item->OnProgress(current, count);
    });
  }
  res::PreloadManager::StartLoad(otherResList);
}

void PreLoadResFlowItem::OnProgress(int current, int count) {
  // A count of 0 is done at once; otherwise 3 of 4 continues and 4 of 4 finishes.
  const bool done = count == 0 || current >= count;
  OnPreLoadProgressCallBack.Raise(current, count, done);
  if (done) Finish(std::nullopt);
}

void PreLoadResFlowItem::OnFlowFinished() {
  if (handler_) res::PreloadManager::progressCallBack.Remove(*handler_);
  handler_.reset();
}

}  // namespace online
