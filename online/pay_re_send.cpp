/*
 * Keeps a list of orders in memory and rewrites the stored record after each change, so orders
 * survive a restart. The list is loaded when the instance is built, grows through AddPrePayID, and
 * is resent by ReSendPay, whose subscription routes server replies back into ClearPrePayID.
 */
#include "online/pay_re_send.h"

#include <algorithm>
#include <memory>

#include "core/data/record_manager.h"
#include "core/json/json_utils.h"
#include "engine/base/log.h"
#include "sdk/sdk_manager.h"

namespace online {

namespace {
std::unique_ptr<PayReSend>& Slot() {
  static std::unique_ptr<PayReSend> instance;
  return instance;
}
}  // namespace

PayReSend& PayReSend::Instance() {
  if (!Slot()) Slot().reset(new PayReSend());
  return *Slot();
}

void PayReSend::ResetForTests() {
  // The subscribed handle points at the instance, so an equal handle is rebuilt and removed before
  // the reset below destroys that object.
  if (Slot() && Slot()->listening)
    core::GlobalEvent::RemoveTypeEvent(
        [] {
          core::TypeEventHandle<StoreBuyGoods2Client> h;
          h.Add<&PayReSend::OnStoreBuyGood>(Slot().get());
          return h;
        }());
  Slot().reset();
}

void PayReSend::ReadData() {
  const std::string text = core::RecordManager::GetStringRecord(c_RecordName, c_RecordKey, "");
  LocalPayInfo read;
  // Parsing goes into a local, so text that fails halfway leaves an empty list and not a partly
  // filled one.
  if (!text.empty() && core::JsonUtils::TryFromJson(read, text))
    localPayInfo = std::move(read);
  else
    localPayInfo = LocalPayInfo{};
}

void PayReSend::WriteData() {
  core::RecordManager::SaveRecord(c_RecordName, c_RecordKey, core::JsonUtils::ToJson(localPayInfo).value_or(""));
}

void PayReSend::AddPrePayID(sdk::OnPayInfo onPayInfo) {
  onPayInfo.userID = sdk::SDKManager::UserID.value_or("");
  localPayInfo.payInfos.push_back(std::move(onPayInfo));
  WriteData();
  // Replaces the list in memory with what the record gives back, so the count logged next is the
  // stored one.
  ReadData();
  engine::Debug::LogWarning("已经写入预支付订单" + std::to_string(localPayInfo.payInfos.size()));
}

void PayReSend::ClearPrePayID(const std::string& mch_orderID) {
  engine::Debug::LogWarning("清空预支付" + MaskedReceipt(mch_orderID));
  auto& list = localPayInfo.payInfos;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const sdk::OnPayInfo& i) { return i.receipt == mch_orderID; }),
             list.end());
  WriteData();
}

void PayReSend::ReSendPay() {
  engine::Debug::LogWarning("重发支付" + std::to_string(localPayInfo.payInfos.size()));
  if (!listening) {
    listening = true;
    core::TypeEventHandle<StoreBuyGoods2Client> h;
    h.Add<&PayReSend::OnStoreBuyGood>(this);
    core::GlobalEvent::AddTypeEvent(h);
  }
  const std::string user = sdk::SDKManager::UserID.value_or("");
  const std::vector<sdk::OnPayInfo> pending = localPayInfo.payInfos;  // a send may change the list
  for (const sdk::OnPayInfo& info : pending) {
    // With user "7", orders of "7" and orders without an id are sent and those of "8" stay in the
    // list. Without a user id, only orders without one go out.
    if (!info.userID.empty() && info.userID != user) continue;
    engine::Debug::LogWarning("重发购买+" + info.goodsId + "==receipt==" + MaskedReceipt(info.receipt));
    StoreBuyGoods2Server::SenBuyMsg(info.goodsId, 1, info.storeName, info.receipt);
  }
}

void PayReSend::OnStoreBuyGood(const StoreBuyGoods2Client& reply, core::EventArgs) { ClearPrePayID(reply.receipt); }

}  // namespace online
