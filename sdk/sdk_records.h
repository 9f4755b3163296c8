#pragma once
// The records that carry SDK requests and results between the game, the facade, the adapters and the
// native bridge, and the multicast result callbacks.
//
// Texts that the native requests tell apart as null and empty are optional (PayInfo); result records use
// the empty text for "none".

#include <boost/describe/class.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/multicast.h"
#include "engine/reflect/ordered_map.h"
#include "sdk/sdk_types.h"

namespace sdk {

using NullableText = std::optional<std::string>;
using TextMap = engine::OrderedMap<std::string, std::string>;

// A pay request.
struct PayInfo {
  NullableText userID;
  NullableText goodsID;
  NullableText goodsName;
  NullableText storeName;  // the channel's store, normally a StoreName value name
  NullableText prepay_id;  // the game server's pre-pay order id, filled by prepay adapters
  NullableText tag;
  GoodsType goodsType = GoodsType::NORMAL;
  NullableText orderID;
  float price = 0;  // in the currency's main unit
  NullableText currency;

  PayInfo() = default;
  PayInfo(NullableText goodsID, NullableText goodsName, NullableText tag, GoodsType goodsType, NullableText orderID,
          float price, NullableText currency, NullableText userID, NullableText storeName);
};

// A pay result.
struct OnPayInfo {
  bool isSuccess = false;
  std::string error;
  std::string goodsId;
  std::string orderID;
  StoreName storeName = StoreName::None;
  std::string goodsName;
  float price = 0;
  std::string currency;
  std::string receipt;  // the store's receipt or order id used for verification and confirmation
  GoodsType goodsType = GoodsType::NORMAL;
  std::string userID;

  OnPayInfo() = default;
  OnPayInfo(const PayInfo& payInfo, bool isSuccess, StoreName storeName);
  BOOST_DESCRIBE_CLASS(OnPayInfo, (),
                       (isSuccess, error, goodsId, orderID, storeName, goodsName, price, currency, receipt, goodsType,
                        userID),
                       (), ())
};

struct OnLoginInfo {
  bool isSuccess = false;
  std::string accountId;
  std::string nickName;
  std::string headPortrait;
  std::string password;
  LoginPlatform loginPlatform = LoginPlatform::AccountLogin;
  LoginErrorEnum error = LoginErrorEnum::None;
  std::string sdkError;  // the SDK's own error text
};

struct OnADInfo {
  ADType aDType = ADType::Banner;
  ADResult result = ADResult::Load_Success;
  std::string tag;
};

struct OnOtherInfo {
  TextMap data;  // the whole answer
};

struct GoodsInfoFromSDK {
  std::string goodsId;
  std::string localizedPriceString;
  GoodsInfoFromSDK() = default;
  GoodsInfoFromSDK(std::string goodsId, std::string localizedPriceString)
      : goodsId(std::move(goodsId)), localizedPriceString(std::move(localizedPriceString)) {}
};

// Only its callback type is declared; nothing produces it.
struct ConsumePurchaseInfo {
  std::string goodsId;
  std::string token;
  ConsumePurchaseInfo() = default;
  ConsumePurchaseInfo(std::string goodsId, std::string token) : goodsId(std::move(goodsId)), token(std::move(token)) {}
};

// One goods definition of the store; shared by reference (the pay adapter's list hands them out).
struct LocalizedGoodsInfo {
  std::string goodsID;
  std::string localizedPriceString;  // shown to the player
  std::string localizedTitle;
  std::string localizedDescription;
  std::string isoCurrencyCode;
  float localizedPrice = 0;
  GoodsType goodsType = GoodsType::NORMAL;

  LocalizedGoodsInfo() = default;
  // The price text is the price's general decimal form: 6 gives "6", 0.99 gives "0.99".
  LocalizedGoodsInfo(std::string goodsID, GoodsType goodsType, float price, std::string isoCurrencyCode,
                     std::string goodName);
  BOOST_DESCRIBE_CLASS(LocalizedGoodsInfo, (),
                       (goodsID, localizedPriceString, localizedTitle, localizedDescription, isoCurrencyCode,
                        localizedPrice, goodsType),
                       (), ())
};
using GoodsList = std::vector<std::shared_ptr<LocalizedGoodsInfo>>;

// One pay platform offered to the player: a store and the channel's extra tag, fixed after construction.
class PayPlatformInfo {
 public:
  PayPlatformInfo() = default;
  PayPlatformInfo(std::string sDKKey, std::string payPlatformTag)
      : sdk_name_(std::move(sDKKey)), tag_(std::move(payPlatformTag)) {}
  // One "name@tag" entry; null or empty logs "PayPlatformInfo init error :" and leaves both empty.
  explicit PayPlatformInfo(const NullableText& valueFromSDKInterface);

  const std::string& SDKName() const { return sdk_name_; }
  const std::string& payPlatformTag() const { return tag_; }

  // Entries "name@tag" separated by '|', empty pieces included; null or empty logs
  // "GetAllPayPlatform valueFromSDKInterface is null" and gives an empty list.
  static std::vector<PayPlatformInfo> GetAllPayPlatform(const NullableText& valueFromSDKInterface);

 private:
  std::string sdk_name_;
  std::string tag_;
};

struct RealNameData {
  bool canPlay = true;
  RealNameStatus realNameStatus = RealNameStatus::NotNeed;
  bool isAdult = true;
  int onlineTime = 0;  // minutes played today
  bool isNight = false;
  RealNameData() = default;
  RealNameData(bool canPlay, RealNameStatus realNameStatus, bool isAdult, int onlineTime, bool isNight)
      : canPlay(canPlay), realNameStatus(realNameStatus), isAdult(isAdult), onlineTime(onlineTime), isNight(isNight) {}
};

// Result callbacks: handlers run in the order added.
using LoginCallBack = engine::Multicast<OnLoginInfo>;
using PayCallBack = engine::Multicast<OnPayInfo>;
using ADCallBack = engine::Multicast<OnADInfo>;
using OtherCallBack = engine::Multicast<OnOtherInfo>;
using GoodsInfoCallBack = engine::Multicast<GoodsInfoFromSDK>;
using ConsumePurchaseCallBack = engine::Multicast<ConsumePurchaseInfo>;
using RealNameCallBack = engine::Multicast<RealNameData>;
using PayLimitCallBack = engine::Multicast<bool, int>;  // isLimit, payAmount (cents)
using RealNameLogoutCallBack = engine::Multicast<>;

}  // namespace sdk
