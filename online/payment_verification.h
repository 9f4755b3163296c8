#pragma once
// Verification of store payments by the game server. Every SDK pay result reaches
// PaymentVerificationManager: a failure is reported at once (-1); a success goes to the verification
// service, which sends the receipt as StoreBuyGoods2Server through the persistent resend queue until the
// server's StoreBuyGoods2Client with that receipt arrives. Codes 0 and 20203 and a repeated receipt
// confirm the order with the pay adapter of the receipt's store; every outcome is reported once through
// onVerificationResultCallBack.
//
// The receipt's store travels with the queued request, so a verification that outlives a restart still
// confirms with the right store. Receipts never reach the log. Static; main thread only.

#include <map>
#include <memory>
#include <string>

#include "engine/base/multicast.h"
#include "online/pay_messages.h"
#include "online/pay_result.h"
#include "online/resend_message_manager.h"
#include "sdk/sdk_records.h"

namespace online {

class PaymentVerificationInterface {
 public:
  virtual ~PaymentVerificationInterface() = default;
  virtual void Init() = 0;
  virtual void CheckRecipe(const sdk::OnPayInfo& info) = 0;
};

class NetworkVerificationImplement : public PaymentVerificationInterface {
 public:
  void Init() override;
  void CheckRecipe(const sdk::OnPayInfo& info) override;

  static void SetBuyResendMessage(const StoreBuyGoods2Server& msg, bool noSend);
  static void OnReceiveMsgCallBack(const std::shared_ptr<MessageClassInterface>& reply,
                                   const ResendMessageManager::ResendMessage& request);
  // The request sent for that receipt; an empty one (store None) when none is known, logged.
  static StoreBuyGoods2Server GetGoodsPayInfo(const std::string& receipt);
  static void SaveGoodsPayInfo(const std::string& receipt, const StoreBuyGoods2Server& msg);

  static void ResetForTests() { goodsPayInfo.clear(); }

 private:
  static inline std::map<std::string, StoreBuyGoods2Server> goodsPayInfo;  // by receipt, this run only
};

class PaymentVerificationManager {
 public:
  static inline std::shared_ptr<PaymentVerificationInterface> verificationInterface;
  static inline engine::Multicast<const PayResult&> onVerificationResultCallBack;

  // Stores and starts the service and listens to the SDK facade's pay results. Once.
  static void Init(std::shared_ptr<PaymentVerificationInterface> service);
  static void PayCallBack(const sdk::OnPayInfo& info);
  static void OnVerificationResult(int code, const std::string& goodsID, bool repeatReceipt, const std::string& receipt,
                                   const std::string& error, sdk::StoreName storeName);

  static void ResetForTests();

 private:
  static inline bool s_isInit = false;
};

}  // namespace online
