#pragma once
// What the channel pay adapters need of the game server's payment service, which lives above this
// library: sending a pre-pay order request, keeping and clearing paid but unconfirmed orders, the server's
// pre-pay replies and the news that a purchase came to an outcome. The store payment of the online
// services fills the slots and raises the two chains; until it does, a prepay adapter's Pay reports a
// failed payment at once rather than wait for a reply that cannot come.

#include <functional>
#include <string>

#include "engine/base/multicast.h"
#include "sdk/sdk_records.h"

namespace sdk {

// The server's pre-pay order (a reply to SendPrePay).
struct PrePayReply {
  int code = 0;  // 0: an order was made
  std::string e;
  StoreName storeName = StoreName::None;
  std::string goodsID;
  std::string prepay_id;
  std::string mch_orderID;  // the server's merchant order id
};

struct PayServerLink {
  std::function<void(StoreName storeName, const std::string& goodsID)> send_prepay;
  std::function<void(const OnPayInfo& pending)> add_pending;  // kept across restarts until confirmed
  std::function<void(const std::string& mch_orderID)> clear_pending;

  // Every pre-pay reply of the server.
  static inline engine::Multicast<const PrePayReply&> OnPrePay;
  // Every purchase outcome reported to the game (success or failure, of any adapter).
  static inline engine::Multicast<> OnPurchaseOutcome;

  static PayServerLink& Get() {
    static PayServerLink link;
    return link;
  }
  bool Linked() const { return send_prepay && add_pending && clear_pending; }
  static void ResetForTests() {
    Get() = {};
    OnPrePay.Clear();
    OnPurchaseOutcome.Clear();
  }
};

}  // namespace sdk
