#include "online/pay_messages.h"

#include "engine/base/date_time.h"
#include "engine/base/log.h"

namespace online {

void PrePay2Service::SendPrePayMsg(sdk::StoreName storeName, const std::string& goodsID) {
  // The shifted time (8 * 3600 = 28800 seconds added) goes into the log line only; the message
  // carries no time.
  const std::int64_t beijing = engine::UnixSecondsFromTicks(engine::UtcNowTicks()) + 8 * 3600;
  engine::Debug::LogWarning("支付发起时间" + std::to_string(beijing));
  JsonMessageProcessingController::SendMessage(PrePay2Service{storeName, goodsID, ""});
}

void StoreBuyGoods2Server::SenBuyMsg(const std::string& id, int number, sdk::StoreName storeName,
                                     const std::string& receipt) {
  JsonMessageProcessingController::SendMessage(StoreBuyGoods2Server{id, number, storeName, receipt});
}

std::string MaskedReceipt(const std::string& receipt) { return receipt.empty() ? "(none)" : "***"; }

}  // namespace online
