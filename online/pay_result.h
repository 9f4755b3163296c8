#pragma once
// PayResult: one purchase outcome as the game learns it, from the purchase flow itself (local codes) or
// from the game server's verification (its codes, online/error_code_define.h).

#include <boost/describe/class.hpp>

#include <cstdint>
#include <string>

#include "sdk/sdk_types.h"

namespace online {

struct PayResult {
  // Local codes: failures that never reach the server.
  static constexpr std::int32_t SDKPayFailed = -1;         // the SDK's error text
  static constexpr std::int32_t NoReceipt = -2;            // "No Receipt": a success without a receipt
  static constexpr std::int32_t NoPayPlatform = -9;        // "No Pay Platform"
  static constexpr std::int32_t NoSelectPayPlatform = -10; // "No Select Pay Platform"
  static constexpr std::int32_t PayPlatformCallBackNull = -11;  // "Pay Platform CallBack Null"
  static constexpr std::int32_t NoGoodsInfo = -12;         // "No Goods Info": goods the store does not know
  static constexpr std::int32_t ChildLimit = -21;          // "今日消费已超出未成年限制"
  static constexpr std::int32_t NoRealName = -22;          // "请完成实名制认证后重试"
  static constexpr std::int32_t NoPayLimitCheck = -23;     // "No Pay Limit Check": nothing answers the check

  std::int32_t code = 0;
  std::string goodsID;
  std::string error;
  sdk::StoreName storeName = sdk::StoreName::None;

  PayResult() = default;
  PayResult(std::int32_t code, std::string goodsID, std::string error)
      : code(code), goodsID(std::move(goodsID)), error(std::move(error)) {}
  PayResult(std::int32_t code, std::string goodsID, std::string error, sdk::StoreName storeName)
      : code(code), goodsID(std::move(goodsID)), error(std::move(error)), storeName(storeName) {}
  BOOST_DESCRIBE_CLASS(PayResult, (), (code, goodsID, error, storeName), (), ())
};

}  // namespace online
