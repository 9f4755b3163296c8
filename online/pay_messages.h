#pragma once
// The messages of store payment: the pre-pay order a channel pay adapter asks for before paying, and the
// receipt sent for verification with its reply. Replies raise the event-bus type event of their class;
// store names travel as the names of their values.

#include <boost/describe/class.hpp>

#include <cstdint>
#include <string>

#include "core/events/global_event.h"
#include "online/json_message.h"
#include "sdk/sdk_types.h"

namespace online {

struct PrePay2Service {
  sdk::StoreName storeName = sdk::StoreName::None;
  std::string goodsID;
  std::string prepay_id;  // not filled by the client

  // Logs "支付发起时间" + the seconds since 1970 plus 8 hours, then sends {storeName, goodsID} at once.
  static void SendPrePayMsg(sdk::StoreName storeName, const std::string& goodsID);
  BOOST_DESCRIBE_CLASS(PrePay2Service, (), (storeName, goodsID, prepay_id), (), ())
};

class PrePay2Client : public CodeMessageBase {
 public:
  sdk::StoreName storeName = sdk::StoreName::None;
  std::string goodsID;
  std::string prepay_id;
  std::string mch_orderID;  // the server's order id
  void DispatchMessage() override { core::GlobalEvent::DispatchTypeEvent(*this); }
  BOOST_DESCRIBE_CLASS(PrePay2Client, (CodeMessageBase), (storeName, goodsID, prepay_id, mch_orderID), (), ())
};

struct StoreBuyGoods2Server {
  std::string id;  // goods id
  std::int32_t number = 0;
  sdk::StoreName storeName = sdk::StoreName::None;
  std::string receipt;

  // Sends the message at once (not through the resend queue).
  static void SenBuyMsg(const std::string& id, int number, sdk::StoreName storeName, const std::string& receipt);
  BOOST_DESCRIBE_CLASS(StoreBuyGoods2Server, (), (id, number, storeName, receipt), (), ())
};

// Carries its own code (no CodeMessageBase).
class StoreBuyGoods2Client : public MessageClassInterface {
 public:
  std::int32_t code = 0;
  std::string id;
  std::int32_t number = 0;
  bool repeatReceipt = false;
  std::string receipt;
  void DispatchMessage() override { core::GlobalEvent::DispatchTypeEvent(*this); }
  BOOST_DESCRIBE_CLASS(StoreBuyGoods2Client, (MessageClassInterface), (code, id, number, repeatReceipt, receipt), (),
                       ())
};

// A receipt or order id as log texts show it: never the text itself.
std::string MaskedReceipt(const std::string& receipt);

}  // namespace online
