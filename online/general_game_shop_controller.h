#pragma once
// GeneralGameShopController: the in-game shops as the game server describes them. After login the server
// pushes shop tables (rows of a row class it names, as Base64 JSON texts) and shop infos (one per shop type);
// the controller keeps both, turns table rows into typed objects on first request, sends purchase requests
// and tells the game about updates and purchase results through the three callbacks.
//
// Everything the server sends is checked: a table with an undecodable row (bad Base64, not UTF-8) or beyond
// the size bounds is refused whole and logged, and nothing of it is stored. Static; main thread only.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/json_utils.h"
#include "engine/base/multicast.h"
#include "online/general_shop_messages.h"

namespace online {

class GeneralGameShopController {
 public:
  // Size bounds of one pushed table.
  static inline std::size_t maxTableRows = 10000;
  static inline std::size_t maxRowBytes = 64 * 1024;

  static inline engine::Multicast<const GameShopInfoData&> OnGeneralShopInfoUpdate;
  static inline engine::Multicast<const GeneralShopBuyGoods2Client&> OnPlayerBuyGoodsResult;
  static inline engine::Multicast<> OnGeneralShopTableDataUpdate;

  // Set-up (once the first scene has loaded): registers the shop's replies and their handlers. Once.
  static void Init();

  // The stored info of that shop type, or null.
  static const GameShopInfoData* GetShopInfo(std::string_view shopType);

  // The rows of the table named after T's simple class name, parsed on first request and kept until a new
  // table of that class arrives; null when the server sent none. A row that does not map onto T is logged
  // and left out.
  template <class T>
  static std::shared_ptr<const std::vector<T>> GetShopTableData();

  static void Buy(const std::string& shopType, const std::string& goodsID, int buyNum);

  // The decoded row texts of a table, or none when a row is undecodable or a bound is passed (logged).
  static std::optional<std::vector<std::string>> DecodeTable(const GeneralShopTableData2Client& msg);

  // Handlers of the pushed messages.
  static void OnShopTableData(const GeneralShopTableData2Client& msg, core::EventArgs);
  static void OnShopTableDataComplete(const GeneralShopTableDataComplete2Client& msg, core::EventArgs);
  static void OnUpdateShopInfo(const UpdateGeneralShopInfo2Client& msg, core::EventArgs);
  static void OnBuyGoods(const GeneralShopBuyGoods2Client& msg, core::EventArgs);

  static void ResetForTests();

 private:
  static inline bool s_isInit = false;
  static inline std::map<std::string, GameShopInfoData, std::less<>> allShopInfos;
  static inline std::map<std::string, std::vector<std::string>, std::less<>> shopTableStringDatas;
  // Parsed rows by row class name; each holds a std::vector of its class.
  static inline std::map<std::string, std::shared_ptr<const void>, std::less<>> shopTableObjectDatas;
};

template <class T>
std::shared_ptr<const std::vector<T>> GeneralGameShopController::GetShopTableData() {
  const std::string name(engine::TypeOf<T>().name);
  if (auto it = shopTableObjectDatas.find(name); it != shopTableObjectDatas.end())
    return std::static_pointer_cast<const std::vector<T>>(it->second);
  auto texts = shopTableStringDatas.find(name);
  if (texts == shopTableStringDatas.end()) return nullptr;
  auto rows = std::make_shared<std::vector<T>>();
  rows->reserve(texts->second.size());
  for (const std::string& text : texts->second) {
    T row{};
    if (MessageText::ReadInto(row, text)) rows->push_back(std::move(row));
  }
  shopTableObjectDatas[name] = rows;
  return rows;
}

}  // namespace online
