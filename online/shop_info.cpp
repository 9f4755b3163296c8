/*
 * Reads the shop's fixed-form times and looks up goods. ParseShopTime checks the shape, takes the
 * numbers out with Digits and leaves calendar checks to the tick conversion; GetTimeRange uses it
 * for both halves of a "start=end" text.
 */
#include "online/shop_info.h"

#include <charconv>

#include "engine/base/date_time.h"
#include "engine/base/log.h"

namespace online {

namespace {

// Exactly `digits` decimal digits at text[at].
std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t digits) {
  if (at + digits > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    // Only plain digits pass, so a sign or a space such as in "+5" or " 5" is refused.
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

// The length is tested first, which makes the fixed positions after it valid to read. Text with
// surrounding spaces or fractions of a second is refused.
std::optional<std::int64_t> ParseShopTime(std::string_view text) {
  // yyyy-MM-dd HH:mm:ss
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
    return std::nullopt;
  auto year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
  auto hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  try {
    return engine::TicksFromDate(*year, *month, *day, *hour, *minute, *second);
  } catch (const std::out_of_range&) {
    return std::nullopt;  // 2024-02-30, 25:00:00, ...
  }
}

void GoodsBuyTimeLimitInfo::GetTimeRange(std::int64_t& startTime, std::int64_t& endTime) const {
  // Both outputs are set from one reading of the clock, so a bad start gives an empty range at the
  // present moment. A bad end keeps the parsed start and leaves the end at now.
  startTime = endTime = engine::LocalNowTicks();
  // In a well-formed range the '=' is at index 19, right after the start time.
  const std::size_t eq = timeRange.find('=');
  const char* reason = nullptr;
  if (eq == std::string::npos) {
    reason = "no '=' between the start and the end";
  } else if (auto start = ParseShopTime(std::string_view(timeRange).substr(0, eq))) {
    startTime = *start;
    // A second '=' belongs to neither time.
    if (auto end = ParseShopTime(std::string_view(timeRange).substr(eq + 1)))
      endTime = *end;
    else
      reason = "the end is not in the form yyyy-MM-dd HH:mm:ss";
  } else {
    reason = "the start is not in the form yyyy-MM-dd HH:mm:ss";
  }
  if (reason != nullptr) engine::Debug::LogError("转换时间格式失败：" + timeRange + "\n" + reason);
}

// The pointer refers into shopGoodsInfoDetails and is valid only while that vector is unchanged.
// With duplicate ids the first entry wins; an unknown id gives null.
const ShopGoodsInfoDetails* GameShopInfoData::GetGoodsInfo(std::string_view goodID) const {
  for (const ShopGoodsInfoDetails& goods : shopGoodsInfoDetails)
    if (goods.goodID == goodID) return &goods;
  return nullptr;
}

}  // namespace online
