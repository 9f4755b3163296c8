#pragma once
// The channel pay adapters: each turns one PayInfo into the steps its distribution channel needs and
// reports the outcome as one OnPayInfo through PayInterface::PayCallBack. Most ask the game server for a
// pre-pay order first (sdk/pay_server_link.h), keep the paid order pending until the server has verified
// it, and hand the order to the Android SDK layer (SDKManagerNew::Pay); the result of that native pay comes
// back through the native callback path.
//
// Server replies are checked: a reply for another store, or when no request waits for one, is logged and
// dropped (one native pay per request); a reply with a non-zero code starts no native pay and reports a
// failure, as does a reply for goods without a definition. Merchant secrets read from the channel
// properties never reach the log. Main thread only.

#include <boost/describe/class.hpp>

#include <memory>
#include <optional>
#include <string>

#include "core/events/timer.h"
#include "sdk/pay_server_link.h"
#include "sdk/sdk_interface.h"

namespace sdk {

// What the adapters with a server order share: the waiting request, the reply checks, the 5 s time-out.
class ServerOrderPay : public PayInterface {
 public:
  std::vector<engine::RuntimePlatform> GetPlatform() override {
    return {engine::RuntimePlatform::Android, engine::RuntimePlatform::WindowsEditor};
  }
  BOOST_DESCRIBE_CLASS(ServerOrderPay, (PayInterface), (), (), ())

 protected:
  // Subscribes OnPrePay to the server's replies (held weakly: a dropped adapter is skipped).
  void ListenPrePay();
  // Subscribes to the purchase outcomes, which set payResponse.
  void ListenOutcomes();
  // Keeps the request waiting for its reply and asks for the order; false (failure reported) when the
  // server's payment service is not linked.
  bool RequestOrder(const PayInfo& request, StoreName store);
  // The waiting request's reply: true when it is to be acted on. Drops (logged) a reply of another store
  // or when none waits; a refused order (code != 0) reports a failure.
  bool TakeReply(const PrePayReply& reply, StoreName store, bool ownStoreOnly);
  // Reports a failure of `request` for `store` unless an outcome arrives within 5 s of game time.
  void StartLongTimeNoResponse(const PayInfo& request, StoreName store);
  // The definition of that goods id; none logs an error and reports a failure of `request`.
  std::shared_ptr<LocalizedGoodsInfo> DefinitionOr(const std::string& goodsID, const PayInfo& request,
                                                   StoreName store);
  void ReportFailure(const PayInfo& request, StoreName store, const std::string& error);
  // The pending-payment record of a reply.
  static OnPayInfo PendingRecord(const PrePayReply& reply, float price, const std::string& goodsName);
  // The native pay request of vivo, IAppPay, HuaWei and UC.
  PayInfo NativeRequest(const PrePayReply& reply, const LocalizedGoodsInfo& titleFrom,
                        const LocalizedGoodsInfo& currencyFrom, float price);
  // Reads AppID, MchID and AppSecret of the channel property group; missing ones keep the old values.
  void ReadMerchant(const std::string& group);

  virtual void OnPrePay(const PrePayReply& /*reply*/) {}

  bool waiting = false;   // a request waits for its server order
  bool payResponse = false;
  std::optional<std::string> appid, mchID, appSecret;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);  // the life token of subscriptions and timers
};

class PublicPayClass : public ServerOrderPay {
 public:
  PayInfo payInfo;
  StoreName storeName = StoreName::None;  // set only by configuration
  NullableText userID;

  void Init() override;
  void ExtraInit(const NullableText& tag) override;
  StoreName GetStoreName() override { return storeName; }
  void Pay(const PayInfo& request) override;
  void ConfirmPay(const std::string& goodsID, const NullableText& tag, const NullableText& SDKName) override;
  std::string GetUserID() override { return userID.value_or(""); }
  void OnGoodsInfoCallBack(const GoodsInfoFromSDK& info);
  bool PayResponse() const { return payResponse; }
  BOOST_DESCRIBE_CLASS(PublicPayClass, (ServerOrderPay), (storeName), (), ())

 protected:
  void OnPrePay(const PrePayReply& reply) override;
};

class WXPayClass : public ServerOrderPay {
 public:
  PayInfo payInfo;
  std::string goodsID;
  std::string mch_orderID;
  void Init() override;
  StoreName GetStoreName() override { return StoreName::WX; }
  void Pay(const PayInfo& request) override;
  void ConfirmPay(const std::string& goodsID, const NullableText& tag, const NullableText& SDKName) override;
  BOOST_DESCRIBE_CLASS(WXPayClass, (ServerOrderPay), (), (), ())

 protected:
  void OnPrePay(const PrePayReply& reply) override;
  void IndentListener(const std::string& goodID, const std::string& mchOrderID, const std::string& prepayID, float price);
};

class vivoPayClass : public ServerOrderPay {
 public:
  std::string goodsID;
  float price = 0;
  void Init() override;
  StoreName GetStoreName() override { return StoreName::VIVO; }
  void Pay(const PayInfo& request) override;
  void ConfirmPay(const std::string& goodsID, const NullableText& tag, const NullableText& SDKName) override;
  BOOST_DESCRIBE_CLASS(vivoPayClass, (ServerOrderPay), (), (), ())

 protected:
  void OnPrePay(const PrePayReply& reply) override;
  PayInfo kept;
};

class IAppPayClass : public ServerOrderPay {
 public:
  std::string goodsID;
  void Init() override;
  StoreName GetStoreName() override { return StoreName::IAppPay; }
  void Pay(const PayInfo& request) override;
  void ConfirmPay(const std::string& goodsID, const NullableText& tag, const NullableText& SDKName) override;
  BOOST_DESCRIBE_CLASS(IAppPayClass, (ServerOrderPay), (), (), ())

 protected:
  void OnPrePay(const PrePayReply& reply) override;
  PayInfo kept;
};

class HuaWeiPayClass : public ServerOrderPay {
 public:
  std::string goodsID;
  std::string userID;
  float price = 0;
  void Init() override;
  StoreName GetStoreName() override { return StoreName::HuaWei; }
  void Pay(const PayInfo& request) override;
  std::string GetUserID() override { return userID; }
  BOOST_DESCRIBE_CLASS(HuaWeiPayClass, (ServerOrderPay), (), (), ())

 protected:
  void OnPrePay(const PrePayReply& reply) override;
  PayInfo kept;
};

class UCPayClass : public ServerOrderPay {
 public:
  PayInfo payInfo;
  std::string goodsID;
  std::string userID;
  float price = 0;
  void Init() override;
  StoreName GetStoreName() override { return StoreName::UC; }
  void Pay(const PayInfo& request) override;
  std::string GetUserID() override { return userID; }
  BOOST_DESCRIBE_CLASS(UCPayClass, (ServerOrderPay), (), (), ())

 protected:
  void OnPrePay(const PrePayReply& reply) override;
};

// No server order: the native pay at once, with the 5 s time-out started first.
class P4399PayClass : public ServerOrderPay {
 public:
  PayInfo payInfo;
  void Init() override;
  StoreName GetStoreName() override { return StoreName::m4399; }
  void Pay(const PayInfo& request) override;
  BOOST_DESCRIBE_CLASS(P4399PayClass, (ServerOrderPay), (), (), ())
};

// Reports success at once, with no receipt (which the server cannot verify).
class OppoPayClass : public PayInterface {
 public:
  std::vector<engine::RuntimePlatform> GetPlatform() override {
    return {engine::RuntimePlatform::Android, engine::RuntimePlatform::WindowsEditor};
  }
  StoreName GetStoreName() override { return StoreName::OPPO; }
  void Pay(const PayInfo& request) override;
  BOOST_DESCRIBE_CLASS(OppoPayClass, (PayInterface), (), (), ())
};

// Keeps a pending record, then reports success at once.
class DefaultIAPImplement : public PayInterface {
 public:
  void Pay(const PayInfo& request) override;
  BOOST_DESCRIBE_CLASS(DefaultIAPImplement, (PayInterface), (), (), ())
};

class PayEngineIAPImplement : public PayInterface {
 public:
  StoreName storeName = StoreName::None;  // set only by configuration
  StoreName GetStoreName() override { return storeName; }
  BOOST_DESCRIBE_CLASS(PayEngineIAPImplement, (PayInterface), (storeName), (), ())
};

}  // namespace sdk
