#pragma once
// PayReSend: the paid but unconfirmed orders of the channel pay adapters, kept in the record
// "localPayInfo" (key "localPayInfo", the JSON text of LocalPayInfo; saved atomically) from the pre-pay
// reply until the server has verified the order or the adapter confirmed it. When the game hands over its
// goods list, every order of the current user (or of none) is sent to the server again.
//
// Receipts never reach the log. Singleton created on first use; main thread only.

#include <boost/describe/class.hpp>

#include <string>
#include <vector>

#include "core/events/global_event.h"
#include "online/pay_messages.h"
#include "sdk/sdk_records.h"

namespace online {

struct LocalPayInfo {
  std::vector<sdk::OnPayInfo> payInfos;
  BOOST_DESCRIBE_CLASS(LocalPayInfo, (), (payInfos), (), ())
};

class PayReSend {
 public:
  static constexpr const char* c_RecordName = "localPayInfo";
  static constexpr const char* c_RecordKey = "localPayInfo";

  static PayReSend& Instance();

  void ReadData();
  void WriteData();
  // Stamps the order with the facade's current user id and keeps it.
  void AddPrePayID(sdk::OnPayInfo onPayInfo);
  // Drops every order with that receipt.
  void ClearPrePayID(const std::string& mch_orderID);
  // Sends StoreBuyGoods2Server (number 1) for every order of the current user or of none; the replies
  // clear their orders. Subscribes its reply handler once however often it runs.
  void ReSendPay();
  void OnStoreBuyGood(const StoreBuyGoods2Client& reply, core::EventArgs args);

  const LocalPayInfo& Data() const { return localPayInfo; }
  static void ResetForTests();

 private:
  PayReSend() { ReadData(); }
  LocalPayInfo localPayInfo;
  bool listening = false;
};

}  // namespace online
