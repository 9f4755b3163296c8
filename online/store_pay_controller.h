#pragma once
// StorePayController: buys goods for real money. Pay checks that a user is logged in, lets the player pick
// a pay platform when the channel offers several, asks the real-name manager whether the amount is
// allowed and hands a PayInfo to the SDK facade, whose pay adapter (or the Android layer) pays. The
// outcome, local or from the server's verification (online/payment_verification.h), reaches the game as
// one PayResult through OnPayCallBack.
//
// One purchase waits for its spending check at a time; the check's answer is used once: a late or
// unasked answer pays nothing. A check that nothing answers (no real-name manager started) fails the
// purchase at once. Static; main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/multicast.h"
#include "online/login_messages.h"
#include "online/pay_result.h"
#include "online/real_name_events.h"
#include "sdk/sdk_records.h"

namespace online {

class StorePayController {
 public:
  static constexpr int c_PayCode_repeate = 20203;

  static inline engine::Multicast<const PayResult&> OnPayCallBack;
  static inline engine::Multicast<const sdk::LocalizedGoodsInfo&, const std::vector<sdk::PayPlatformInfo>&>
      NeedSelectPayPlatformCallBack;
  static inline engine::Multicast<const std::shared_ptr<sdk::LocalizedGoodsInfo>&, const sdk::PayPlatformInfo*>
      OnSelectPayPlatformCallBack;

  // The set-up (once the first scene has loaded): the verification service, the hand-over of its results
  // to the game, the login replies and the spending answers; it also links the channel pay adapters to
  // the server's payment messages. Once.
  static void EventAdd();
  // The game's goods list: handed to every pay adapter, then the pending orders are sent again. The
  // subscriptions are made once however often it runs.
  static void Init(const std::vector<std::shared_ptr<sdk::LocalizedGoodsInfo>>& productDefinitions);
  static void Pay(const std::string& goodID);
  static std::shared_ptr<sdk::LocalizedGoodsInfo> GetGoodsInfo(const std::string& goodID);
  // Continues a purchase with the chosen platform (null: none chosen).
  static void OnOnSelectPayPlatform(const std::shared_ptr<sdk::LocalizedGoodsInfo>& goodsInfo,
                                    const sdk::PayPlatformInfo* payPlatform);

  // The amount in cents, as the spending check takes it: price * 100 in single precision, truncated.
  static int PayAmount(float price);

  static const std::optional<User>& CurrentUser() { return user; }
  static void ResetForTests();

 private:
  static void OnUserLogin(const UserLogin2Client& reply);
  static void OnCheckPayLimitResult(const CheckPayLimitResultEvent& e, core::EventArgs);
  static void OnGoodsInfo(const sdk::GoodsInfoFromSDK& info);
  static void HandOver(const PayResult& result);
  static void Report(const PayResult& result);

  static inline std::optional<User> user;
  static inline std::vector<std::shared_ptr<sdk::LocalizedGoodsInfo>> productDefinitions;
  struct Purchase {
    std::shared_ptr<sdk::LocalizedGoodsInfo> goods;
    sdk::PayPlatformInfo platform;
  };
  static inline std::optional<Purchase> m_purchase;  // waiting for its spending check
  static inline bool s_eventAdded = false;
  static inline bool s_initSubscribed = false;
};

}  // namespace online
