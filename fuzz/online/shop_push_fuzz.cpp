// The server's shop pushes and pay replies from untrusted bytes: the first byte picks the message, the rest
// is its "Content" text. A shop table is decoded (Base64, UTF-8, bounds) and its rows parsed into a row
// class; a shop info's sale time ranges are parsed; pay replies are read. Nothing may crash, and a table
// the controller keeps holds no more rows than its bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/base/log.h"
#include "online/general_game_shop_controller.h"
#include "online/pay_messages.h"

namespace fuzzshop {

struct Row {
  std::string id;
  std::int32_t price = 0;
  online::GoodsBuyTimeLimitType limit = online::GoodsBuyTimeLimitType::Forever;
  BOOST_DESCRIBE_CLASS(Row, (), (id, price, limit), (), ())
};

}  // namespace fuzzshop

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool once = [] {
    engine::Debug::SetConsoleEcho(false);
    engine::Debug::SetEnabled(false);
    online::GeneralGameShopController::maxTableRows = 64;
    online::GeneralGameShopController::maxRowBytes = 4096;
    return true;
  }();
  (void)once;
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  using online::GeneralGameShopController;
  switch (data[0] % 4) {
    case 0: {
      online::GeneralShopTableData2Client msg;
      if (!online::MessageText::ReadInto(msg, text)) return 0;
      msg.classType = "Row";
      GeneralGameShopController::OnShopTableData(msg, {});
      auto rows = GeneralGameShopController::GetShopTableData<fuzzshop::Row>();
      if (rows && rows->size() > GeneralGameShopController::maxTableRows) std::abort();
      GeneralGameShopController::ResetForTests();
      break;
    }
    case 1: {
      online::UpdateGeneralShopInfo2Client msg;
      if (!online::MessageText::ReadInto(msg, text)) return 0;
      for (const auto& goods : msg.shopInfo.shopGoodsInfoDetails) {
        std::int64_t start = 0, end = 0;
        if (goods.timeLimitInfo) goods.timeLimitInfo->GetTimeRange(start, end);
        (void)goods.GetNowPriceInt();
      }
      break;
    }
    case 2: {
      online::PrePay2Client msg;
      (void)online::MessageText::ReadInto(msg, text);
      break;
    }
    default: {
      online::StoreBuyGoods2Client msg;
      (void)online::MessageText::ReadInto(msg, text);
      break;
    }
  }
  return 0;
}
