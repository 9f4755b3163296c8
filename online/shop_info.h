#pragma once
// The records of the server-driven shop (goods bought with the game's own currencies): a shop info per
// shop type with its goods, their prices, discounts and purchase limits. Plain data mapped to and from
// JSON by their public fields, in this order, as the server sends them.

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace online {

enum class GoodsBuyTimeLimitType { Forever = 0, TimeRange = 1, PerTime = 2 };
BOOST_DESCRIBE_ENUM(GoodsBuyTimeLimitType, Forever, TimeRange, PerTime)

struct GoodsDiscountInfo {
  bool isDiscount = false;
  float discountPercentage = 1;  // price factor (1 = full price)
  std::string timeRange;         // the discount's period, as GoodsBuyTimeLimitInfo::timeRange
  BOOST_DESCRIBE_CLASS(GoodsDiscountInfo, (), (isDiscount, discountPercentage, timeRange), (), ())
};

struct GoodsBuyTimeLimitInfo {
  static constexpr std::string_view TimeFormat = "yyyy-MM-dd HH:mm:ss";

  GoodsBuyTimeLimitType timeLimitType = GoodsBuyTimeLimitType::Forever;
  std::string timeRange;  // start and end in TimeFormat joined by '='
  std::string timePerString;

  const std::string& GetTimePerString() const { return timePerString; }
  // Local wall-clock ticks (engine/base/date_time.h) of the start and the end. Both start as now; each is
  // replaced as it parses, in order. A missing part or a text not exactly in TimeFormat logs
  // "转换时间格式失败：" + timeRange and leaves the ends not yet parsed at now.
  void GetTimeRange(std::int64_t& startTime, std::int64_t& endTime) const;

  BOOST_DESCRIBE_CLASS(GoodsBuyTimeLimitInfo, (), (timeLimitType, timeRange, timePerString), (), ())
};

// Local wall-clock ticks of a text exactly in GoodsBuyTimeLimitInfo::TimeFormat, or none.
std::optional<std::int64_t> ParseShopTime(std::string_view text);

struct GoodsBuyNumOfTimeLimitInfo {
  std::int32_t buyTimesLimit = -1;  // purchases allowed
  std::int32_t alreadyBuyTimes = 0;  // in the current period
  std::int32_t totalBuyTimes = 0;
  BOOST_DESCRIBE_CLASS(GoodsBuyNumOfTimeLimitInfo, (), (buyTimesLimit, alreadyBuyTimes, totalBuyTimes), (), ())
};

struct ShopGoodsInfoDetails {
  bool canBuy = true;
  std::int32_t goodsCanBuyStateCode = 0;  // the server's reason for canBuy
  std::string goodID;
  std::string name;
  std::string explain;
  std::string iconName;
  float price = 0;
  float nowPrice = -1;  // -1: no current price set
  std::int32_t goodNum = 0;  // delivered per purchase
  std::string payCoinType;
  std::optional<GoodsDiscountInfo> discountInfo;
  std::optional<GoodsBuyTimeLimitInfo> timeLimitInfo;
  std::optional<GoodsBuyNumOfTimeLimitInfo> numOfTimeLimitInfo;

  // nowPrice truncated toward zero.
  int GetNowPriceInt() const { return static_cast<int>(nowPrice); }

  BOOST_DESCRIBE_CLASS(ShopGoodsInfoDetails, (),
                       (canBuy, goodsCanBuyStateCode, goodID, name, explain, iconName, price, nowPrice, goodNum,
                        payCoinType, discountInfo, timeLimitInfo, numOfTimeLimitInfo),
                       (), ())
};

struct GameShopInfoData {
  std::string shopType;
  std::vector<ShopGoodsInfoDetails> shopGoodsInfoDetails;

  // The first goods of that id, or null.
  const ShopGoodsInfoDetails* GetGoodsInfo(std::string_view goodID) const;

  BOOST_DESCRIBE_CLASS(GameShopInfoData, (), (shopType, shopGoodsInfoDetails), (), ())
};

}  // namespace online
