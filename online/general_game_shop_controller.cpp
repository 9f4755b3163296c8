/*
 * Moves shop messages from the global event bus into static maps and on to the callbacks. Init
 * subscribes one handler per server message. A pushed table goes through DecodeTable and is stored
 * as row texts, and storing it drops the typed rows parsed from the table before it, so
 * GetShopTableData parses again on the next request. Shop infos are stored before listeners hear
 * of them, while purchase replies are only passed on.
 */
#include "online/general_game_shop_controller.h"

#include "core/crypto/base64.h"
#include "core/json/json_text.h"
#include "engine/base/log.h"

namespace online {

namespace {

// ASCII bytes are stepped over here; for the rest the loop relies on DecodeUtf8 to move i past
// what it read.
bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // DecodeUtf8 changes i, so the start is kept to compare the source bytes with a real U+FFFD.
    const std::size_t before = i;
    const char32_t code = core::json_text::DecodeUtf8(text, i);
    // U+FFFD spelled in the text is fine; one made up for a broken sequence is not.
    if (code == U'\uFFFD' && text.substr(before, 3) != "\xEF\xBF\xBD") return false;
  }
  return true;
}

}  // namespace

void GeneralGameShopController::Init() {
  if (s_isInit) return;  // a second set-up would hand every push over twice
  s_isInit = true;
  core::TypeEventHandle<UpdateGeneralShopInfo2Client> info;
  info.Add<&GeneralGameShopController::OnUpdateShopInfo>();
  core::GlobalEvent::AddTypeEvent(info);
  core::TypeEventHandle<GeneralShopBuyGoods2Client> buy;
  buy.Add<&GeneralGameShopController::OnBuyGoods>();
  core::GlobalEvent::AddTypeEvent(buy);
  core::TypeEventHandle<GeneralShopTableData2Client> table;
  table.Add<&GeneralGameShopController::OnShopTableData>();
  core::GlobalEvent::AddTypeEvent(table);
  core::TypeEventHandle<GeneralShopTableDataComplete2Client> complete;
  complete.Add<&GeneralGameShopController::OnShopTableDataComplete>();
  core::GlobalEvent::AddTypeEvent(complete);
}

const GameShopInfoData* GeneralGameShopController::GetShopInfo(std::string_view shopType) {
  auto it = allShopInfos.find(shopType);
  return it == allShopInfos.end() ? nullptr : &it->second;
}

void GeneralGameShopController::Buy(const std::string& shopType, const std::string& goodsID, int buyNum) {
  JsonMessageProcessingController::SendMessage(GeneralShopBuyGoods2Server{shopType, goodsID, buyNum});
}

std::optional<std::vector<std::string>> GeneralGameShopController::DecodeTable(const GeneralShopTableData2Client& msg) {
  // Returning nullopt from the lambda lets each check log its reason and leave in one statement.
  auto refuse = [&](const std::string& why) {
    engine::Debug::LogError("GeneralShopTableData2Client " + msg.classType + " refused: " + why);
    return std::nullopt;
  };
  if (msg.content.size() > maxTableRows)
    return refuse(std::to_string(msg.content.size()) + " rows, more than " + std::to_string(maxTableRows));
  std::vector<std::string> texts;
  texts.reserve(msg.content.size());
  for (std::size_t i = 0; i < msg.content.size(); ++i) {
    // The size is judged from the encoded length, before any decoding work. With a bound of 65536,
    // 87380 characters count as 65535 bytes and pass, while 87384 count as 65538 and are refused.
    const std::string& row = msg.content[i];
    // Base64 spells 3 bytes in 4 characters.
    if (row.size() / 4 * 3 > maxRowBytes)
      return refuse("row " + std::to_string(i) + " is longer than " + std::to_string(maxRowBytes) + " bytes");
    std::vector<std::uint8_t> bytes;
    try {
      bytes = core::Base64Decode(row);
    } catch (const std::exception& e) {
      return refuse("row " + std::to_string(i) + " is not Base64: " + e.what());
    }
    std::string text(bytes.begin(), bytes.end());
    if (!IsUtf8(text)) return refuse("row " + std::to_string(i) + " is not UTF-8 text");
    // Rows gather in a local vector, so a bad last row discards the good ones before it too.
    texts.push_back(std::move(text));
  }
  return texts;
}

void GeneralGameShopController::OnShopTableData(const GeneralShopTableData2Client& msg, core::EventArgs) {
  std::optional<std::vector<std::string>> texts = DecodeTable(msg);
  if (!texts) return;
  // A table without rows is stored as well, so GetShopTableData then gives an empty vector rather
  // than null.
  shopTableStringDatas.insert_or_assign(msg.classType, std::move(*texts));
  // Without this erase the old typed rows would keep being served. Callers still holding them are
  // unaffected, since the vector is shared.
  if (auto it = shopTableObjectDatas.find(msg.classType); it != shopTableObjectDatas.end())
    shopTableObjectDatas.erase(it);
}

void GeneralGameShopController::OnShopTableDataComplete(const GeneralShopTableDataComplete2Client&, core::EventArgs) {
  OnGeneralShopTableDataUpdate.Raise();
}

void GeneralGameShopController::OnUpdateShopInfo(const UpdateGeneralShopInfo2Client& msg, core::EventArgs) {
  // A later info for the same shop type replaces the earlier one. Listeners get a reference to the
  // stored entry, not to the message.
  auto [it, added] = allShopInfos.insert_or_assign(msg.shopInfo.shopType, msg.shopInfo);
  (void)added;
  OnGeneralShopInfoUpdate.Raise(it->second);
}

void GeneralGameShopController::OnBuyGoods(const GeneralShopBuyGoods2Client& msg, core::EventArgs) {
  // Listeners hear of failed purchases too; a non-zero code only adds the log line.
  OnPlayerBuyGoodsResult.Raise(msg);
  if (msg.code != 0)
    engine::Debug::LogError(msg.shopType + "商店购买失败! GoodID:" + msg.goodsID + " code:" + std::to_string(msg.code));
}

void GeneralGameShopController::ResetForTests() {
  // Handlers are removed only if Init added them, and clearing the flag afterwards lets Init
  // register again.
  if (s_isInit) {
    core::GlobalEvent::RemoveTypeEvent<UpdateGeneralShopInfo2Client>();
    core::GlobalEvent::RemoveTypeEvent<GeneralShopBuyGoods2Client>();
    core::GlobalEvent::RemoveTypeEvent<GeneralShopTableData2Client>();
    core::GlobalEvent::RemoveTypeEvent<GeneralShopTableDataComplete2Client>();
  }
  s_isInit = false;
  allShopInfos.clear();
  shopTableStringDatas.clear();
  shopTableObjectDatas.clear();
  OnGeneralShopInfoUpdate.Clear();
  OnPlayerBuyGoodsResult.Clear();
  OnGeneralShopTableDataUpdate.Clear();
}

}  // namespace online
