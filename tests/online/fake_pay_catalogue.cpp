/*
 * Builds the JSON messages with which a fake game server answers payment and shop requests. Answer
 * and AnswerShopBuy give nullopt for a request type that is not theirs; Answer gives an empty list
 * when the type is its own but the request is to stay unanswered. Replies echo fields that
 * ContentOf reads from the request and are wrapped by Message. The knobs, the order list and the
 * buy counter of PayServer are shared under one mutex.
 */
#include "fake_pay_catalogue.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "core/crypto/base64.h"

namespace fakepay {

std::string Message(const std::string& mt, const boost::json::object& content) {
  boost::json::object o;
  // The content is serialized on its own first, so it travels as a string inside the outer object;
  // ContentOf undoes this by parsing that string a second time.
  o["Content"] = boost::json::serialize(content);
  o["MT"] = mt;
  return boost::json::serialize(o);
}

boost::json::object ContentOf(const fakeserver::Request& request) {
  try {
    const auto* content = request.object.if_contains("Content");
    if (content == nullptr || !content->is_string()) return {};
    boost::json::value v = boost::json::parse(content->as_string());
    if (v.is_object()) return v.as_object();
  } catch (const std::exception&) {
  }
  return {};
}

void PayServer::SetPrePay(const PrePay& p) {
  std::lock_guard guard(lock_);
  prepay_ = p;
}

void PayServer::SetBuy(const Buy& b) {
  std::lock_guard guard(lock_);
  buy_ = b;
  // Starts the count again, so ignoreFirst applies to the buys that arrive after this call.
  buysSeen_ = 0;
}

std::vector<std::string> PayServer::Orders() const {
  std::lock_guard guard(lock_);
  return orders_;
}

std::optional<std::vector<std::string>> PayServer::Answer(const fakeserver::Request& request) {
  std::lock_guard guard(lock_);
  const boost::json::object in = ContentOf(request);
  std::vector<std::string> out;
  if (request.mt == "PrePay2Service") {
    if (!prepay_.answer) return out;
    // A refused prepay uses up a number too. With a non-zero code on the first request, Orders()
    // holds "mch-1" and prepay_id is "pp-1" while mch_orderID is empty; the next request gets
    // "mch-2". Requests left unanswered take no number.
    const std::string order = "mch-" + std::to_string(orders_.size() + 1);
    orders_.push_back(order);
    boost::json::object reply;
    reply["code"] = prepay_.code;
    reply["e"] = prepay_.code == 0 ? "" : "prepay refused";
    reply["storeName"] = prepay_.storeName ? boost::json::value(*prepay_.storeName)
                                           : (in.contains("storeName") ? in.at("storeName") : boost::json::value("None"));
    reply["goodsID"] = in.contains("goodsID") ? in.at("goodsID") : boost::json::value("");
    reply["prepay_id"] = "pp-" + std::to_string(orders_.size());
    reply["mch_orderID"] = prepay_.code == 0 ? order : "";
    for (int i = 0; i < prepay_.replies; ++i) out.push_back(Message("PrePay2Client", reply));
    return out;
  }
  if (request.mt == "StoreBuyGoods2Server") {
    ++buysSeen_;
    // The request is already counted here: with ignoreFirst 2 the first and second buys get an
    // empty list, and the third (3 <= 2 is false) is answered.
    if (!buy_.answer || buysSeen_ <= buy_.ignoreFirst) return out;
    boost::json::object reply;
    reply["code"] = buy_.code;
    reply["id"] = in.contains("id") ? in.at("id") : boost::json::value("");
    reply["number"] = in.contains("number") ? in.at("number") : boost::json::value(0);
    reply["repeatReceipt"] = buy_.repeatReceipt;
    reply["receipt"] = buy_.receipt ? boost::json::value(*buy_.receipt)
                                    : (in.contains("receipt") ? in.at("receipt") : boost::json::value(""));
    for (int i = 0; i < buy_.replies; ++i) out.push_back(Message("StoreBuyGoods2Client", reply));
    return out;
  }
  return std::nullopt;
}

std::optional<std::vector<std::string>> AnswerShopBuy(const fakeserver::Request& request, int code,
                                                      const std::optional<boost::json::object>& freshInfo) {
  if (request.mt != "GeneralShopBuyGoods2Server") return std::nullopt;
  boost::json::object in = ContentOf(request);
  boost::json::object reply;
  reply["code"] = code;
  reply["e"] = code == 0 ? "" : "refused";
  // On a non-const object operator[] inserts null for a missing key, so a request without these
  // fields is echoed with nulls instead of throwing.
  reply["shopType"] = in["shopType"];
  reply["goodsID"] = in["goodsID"];
  reply["buyNum"] = in["buyNum"];
  std::vector<std::string> out{Message("GeneralShopBuyGoods2Client", reply)};
  if (freshInfo) out.push_back(ShopInfo(*freshInfo));
  return out;
}

std::string Base64(const std::string& text) {
  return core::Base64Encode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string ShopTable(const std::string& classType, const std::vector<std::string>& base64Rows) {
  boost::json::object content;
  content["classType"] = classType;
  boost::json::array rows;
  for (const auto& r : base64Rows) rows.emplace_back(r);
  content["content"] = std::move(rows);
  return Message("GeneralShopTableData2Client", content);
}

std::string ShopTableComplete() { return Message("GeneralShopTableDataComplete2Client", {}); }

std::string ShopInfo(const boost::json::object& shopInfo) {
  boost::json::object content;
  content["shopInfo"] = shopInfo;
  return Message("UpdateGeneralShopInfo2Client", content);
}

}  // namespace fakepay
