/*
 * Builds the pay, goods and platform records and reads the text form of the platform list. The
 * outcome of a PayInfo is carried by an OnPayInfo, where null texts become empty ones.
 * GetAllPayPlatform cuts the list at '|' and hands each piece to the PayPlatformInfo constructor,
 * which cuts it at '@'.
 */
#include "sdk/sdk_records.h"

#include "core/json/number_text.h"
#include "engine/base/log.h"

namespace sdk {

PayInfo::PayInfo(NullableText goodsID, NullableText goodsName, NullableText tag, GoodsType goodsType,
                 NullableText orderID, float price, NullableText currency, NullableText userID, NullableText storeName)
    : userID(std::move(userID)),
      goodsID(std::move(goodsID)),
      goodsName(std::move(goodsName)),
      storeName(std::move(storeName)),
      tag(std::move(tag)),
      goodsType(goodsType),
      orderID(std::move(orderID)),
      price(price),
      currency(std::move(currency)) {}

// The store comes from the argument, not from payInfo.storeName. orderID, currency, userID,
// receipt and error stay empty here; a caller that needs them sets them afterwards.
OnPayInfo::OnPayInfo(const PayInfo& payInfo, bool isSuccess, StoreName storeName)
    : isSuccess(isSuccess),
      goodsId(payInfo.goodsID.value_or("")),
      storeName(storeName),
      goodsName(payInfo.goodsName.value_or("")),
      price(payInfo.price),
      goodsType(payInfo.goodsType) {}

LocalizedGoodsInfo::LocalizedGoodsInfo(std::string goodsID, GoodsType goodsType, float price,
                                       std::string isoCurrencyCode, std::string goodName)
    : goodsID(std::move(goodsID)),
      localizedPriceString(core::GeneralFloatText(price)),
      localizedTitle(std::move(goodName)),
      isoCurrencyCode(std::move(isoCurrencyCode)),
      localizedPrice(price),
      goodsType(goodsType) {}

PayPlatformInfo::PayPlatformInfo(const NullableText& value) {
  if (!value || value->empty()) {
    engine::Debug::LogError("PayPlatformInfo init error :" + value.value_or(""));
    return;
  }
  std::size_t at = value->find('@');
  sdk_name_ = value->substr(0, at);
  if (at != std::string::npos) {
    // Only the text between the first and second '@' becomes the tag: "WX@a@b" gives the name "WX"
    // and the tag "a".
    std::size_t next = value->find('@', at + 1);
    tag_ = value->substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
  }
}

std::vector<PayPlatformInfo> PayPlatformInfo::GetAllPayPlatform(const NullableText& value) {
  std::vector<PayPlatformInfo> out;
  if (!value || value->empty()) {
    engine::Debug::LogError("GetAllPayPlatform valueFromSDKInterface is null");
    return out;
  }
  std::size_t start = 0;
  // "A@1||B" gives three records; the middle one is empty and logs the constructor's error. A
  // trailing '|' likewise adds an empty last record.
  while (true) {
    std::size_t bar = value->find('|', start);
    out.emplace_back(NullableText(value->substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

}  // namespace sdk
