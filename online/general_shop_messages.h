#pragma once
// The messages of the server-driven shop: pushed tables and shop infos, the purchase request and its reply.
// Each reply raises the event-bus type event of its own class.

#include <boost/describe/class.hpp>

#include <string>
#include <vector>

#include "core/events/global_event.h"
#include "online/json_message.h"
#include "online/shop_info.h"

namespace online {

// One shop table: rows of the row class `classType` (a simple class name), each the Base64 of the UTF-8
// JSON text of one row object.
class GeneralShopTableData2Client : public MessageClassInterface {
 public:
  std::string classType;
  std::vector<std::string> content;
  void DispatchMessage() override { core::GlobalEvent::DispatchTypeEvent(*this); }
  BOOST_DESCRIBE_CLASS(GeneralShopTableData2Client, (MessageClassInterface), (classType, content), (), ())
};

// The server has sent every shop table.
class GeneralShopTableDataComplete2Client : public MessageClassInterface {
 public:
  void DispatchMessage() override { core::GlobalEvent::DispatchTypeEvent(*this); }
  BOOST_DESCRIBE_CLASS(GeneralShopTableDataComplete2Client, (MessageClassInterface), (), (), ())
};

class UpdateGeneralShopInfo2Client : public MessageClassInterface {
 public:
  GameShopInfoData shopInfo;
  void DispatchMessage() override { core::GlobalEvent::DispatchTypeEvent(*this); }
  BOOST_DESCRIBE_CLASS(UpdateGeneralShopInfo2Client, (MessageClassInterface), (shopInfo), (), ())
};

struct GeneralShopBuyGoods2Server {
  std::string shopType;
  std::string goodsID;
  std::int32_t buyNum = 0;
  BOOST_DESCRIBE_CLASS(GeneralShopBuyGoods2Server, (), (shopType, goodsID, buyNum), (), ())
};

class GeneralShopBuyGoods2Client : public CodeMessageBase {
 public:
  std::string shopType;
  std::string goodsID;
  std::int32_t buyNum = 0;
  void DispatchMessage() override { core::GlobalEvent::DispatchTypeEvent(*this); }
  BOOST_DESCRIBE_CLASS(GeneralShopBuyGoods2Client, (CodeMessageBase), (shopType, goodsID, buyNum), (), ())
};

}  // namespace online
