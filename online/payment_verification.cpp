/*
 * Takes each SDK pay result to one reported outcome and, where the code allows it, to a confirmed
 * order. PayCallBack reports failures and missing receipts directly; other successes go to the
 * service, which queues a request for the server. The reply comes back through
 * OnReceiveMsgCallBack, which finds the store of the receipt and joins the same path at
 * OnVerificationResult. The receipt is the key throughout: it matches reply to request and request
 * to store.
 */
#include "online/payment_verification.h"

#include "engine/base/log.h"
#include "online/error_code_define.h"
#include "sdk/sdk_manager.h"

namespace online {

void NetworkVerificationImplement::Init() {
  // A reply confirms only the queued request of its own receipt.
  ResendMessageManager::SetReplyMatcher(
      "StoreBuyGoods2Client", [](const ResendMessageManager::ResendMessage& request, const MessageClassInterface& reply) {
        const auto* buy = dynamic_cast<const StoreBuyGoods2Client*>(&reply);
        StoreBuyGoods2Server sent;
        // The request is parsed back from its queued text, so matching needs nothing from this
        // run's memory. A request of another type, or text that does not parse, never matches, and
        // with two purchases waiting a reply for one receipt leaves the other queued.
        return buy != nullptr && request.mt == "StoreBuyGoods2Server" &&
               MessageText::ReadInto(sent, request.content) && sent.receipt == buy->receipt;
      });
  ResendMessageManager::ReceiveMsgRequestCallBack.Add<&NetworkVerificationImplement::OnReceiveMsgCallBack>();
}

void NetworkVerificationImplement::CheckRecipe(const sdk::OnPayInfo& info) {
  StoreBuyGoods2Server msg;
  msg.id = info.goodsId;
  msg.storeName = info.storeName;
  msg.receipt = info.receipt;
  SetBuyResendMessage(msg, false);
  engine::Debug::LogWarning(sdk::EnumName(info.storeName) + " 当前游戏服务器验证");
}

void NetworkVerificationImplement::SetBuyResendMessage(const StoreBuyGoods2Server& msg, bool noSend) {
  // Remembered before it is queued, so the store can be looked up whenever the reply comes.
  SaveGoodsPayInfo(msg.receipt, msg);
  ResendMessageManager::AddResendMessage(msg, "StoreBuyGoods2Client", noSend);
}

void NetworkVerificationImplement::SaveGoodsPayInfo(const std::string& receipt, const StoreBuyGoods2Server& msg) {
  // The first entry for a receipt stays; a repeat is logged and not stored, though
  // SetBuyResendMessage still passes the message on to the queue.
  if (goodsPayInfo.contains(receipt)) {
    engine::Debug::LogError("Repeat GoodsPayInfo:" + MaskedReceipt(receipt));
    return;
  }
  goodsPayInfo.emplace(receipt, msg);
}

StoreBuyGoods2Server NetworkVerificationImplement::GetGoodsPayInfo(const std::string& receipt) {
  if (auto it = goodsPayInfo.find(receipt); it != goodsPayInfo.end()) return it->second;
  engine::Debug::LogError("No Found GoodsPayInfo:" + MaskedReceipt(receipt));
  return {};
}

void NetworkVerificationImplement::OnReceiveMsgCallBack(const std::shared_ptr<MessageClassInterface>& reply,
                                                        const ResendMessageManager::ResendMessage& request) {
  // The callback is shared by the whole resend queue, so replies of other types arrive here too
  // and the cast sorts them out.
  const auto* buy = dynamic_cast<const StoreBuyGoods2Client*>(reply.get());
  if (buy == nullptr) return;  // not a reply of ours
  sdk::StoreName store = sdk::StoreName::None;
  // Checked first because GetGoodsPayInfo logs an error for an unknown receipt, which is a normal
  // case after a restart. If the stored request cannot be read either, the store stays None.
  if (goodsPayInfo.contains(buy->receipt)) {
    store = GetGoodsPayInfo(buy->receipt).storeName;
  } else {
    // Queued before a restart: the stored request names its store.
    StoreBuyGoods2Server sent;
    if (MessageText::ReadInto(sent, request.content)) store = sent.storeName;
  }
  engine::Debug::LogWarning("NetworkVerificationImplement   StoreBuyGoods2Client=========" + buy->id +
                            " storeName:" + sdk::EnumName(store));
  PaymentVerificationManager::OnVerificationResult(buy->code, buy->id, buy->repeatReceipt, buy->receipt, "", store);
}

void PaymentVerificationManager::Init(std::shared_ptr<PaymentVerificationInterface> service) {
  if (s_isInit) return;  // one verification per pay result
  s_isInit = true;
  verificationInterface = std::move(service);
  // The service sets up its reply handling before pay results are subscribed below, so the first
  // result already finds it ready.
  verificationInterface->Init();
  sdk::SDKManager::s_payCallBack.Add<&PaymentVerificationManager::PayCallBack>();
}

void PaymentVerificationManager::PayCallBack(const sdk::OnPayInfo& info) {
  if (!info.isSuccess) {
    engine::Debug::Log("PaymentVerificationManager info.goodsId " + info.goodsId);
    OnVerificationResult(PayResult::SDKPayFailed, info.goodsId, false, info.receipt, info.error, info.storeName);
    return;
  }
  if (info.receipt.empty()) {
    // Nothing the server could verify, nor a key to confirm it by.
    engine::Debug::LogError("PaymentVerificationManager: a successful payment without a receipt: " + info.goodsId);
    OnVerificationResult(PayResult::NoReceipt, info.goodsId, false, "", "No Receipt", info.storeName);
    return;
  }
  // Nothing is reported here for a success; its outcome follows when the server's reply arrives.
  if (verificationInterface) verificationInterface->CheckRecipe(info);
}

void PaymentVerificationManager::OnVerificationResult(int code, const std::string& goodsID, bool repeatReceipt,
                                                      const std::string& receipt, const std::string& error,
                                                      sdk::StoreName storeName) {
  // Listeners hear the outcome before the order is confirmed with the SDK below.
  if (onVerificationResultCallBack) {
    PayResult result(code, goodsID, error, storeName);
    engine::Debug::Log("验证回调 code " + std::to_string(code) + " goodsID " + goodsID);
    engine::Guarded("PaymentVerificationManager onVerificationResultCallBack ",
                    [&] { onVerificationResultCallBack.Raise(result); });
  }
  // The two local codes are shut out first, so a payment that never reached the server is not
  // confirmed even with repeatReceipt set. Code 0 confirms and returns; 20203, or another server
  // code with repeatReceipt true, confirms and then also logs the error below; any other code only
  // logs it.
  if (code != PayResult::SDKPayFailed && code != PayResult::NoReceipt &&
      (repeatReceipt || code == ErrorCodeDefine::Success || code == ErrorCodeDefine::StorePay_RepeatReceipt)) {
    engine::Debug::Log("订单确认" + goodsID);
    sdk::SDKManager::ConfirmPay(sdk::EnumName(storeName), goodsID, receipt);
    if (code == ErrorCodeDefine::Success) return;
  }
  if (code != ErrorCodeDefine::Success) engine::Debug::LogError("凭据验证失败！ goodID:" + goodsID);
}

void PaymentVerificationManager::ResetForTests() {
  if (s_isInit) sdk::SDKManager::s_payCallBack.Remove<&PaymentVerificationManager::PayCallBack>();
  s_isInit = false;
  verificationInterface.reset();
  onVerificationResultCallBack.Clear();
}

}  // namespace online
