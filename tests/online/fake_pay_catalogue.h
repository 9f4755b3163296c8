#pragma once
// The fake game server's answers for payment and the shop: functions that answer a request of their own
// type (or return nothing, so that a test's Handler can try the next), and builders of the shop's pushes.
// Scenario knobs are set by the test before the requests arrive; the answers run on the server's thread, so
// the state is locked.

#include <boost/json/object.hpp>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fake_game_server.h"

namespace fakepay {

// A whole typed message as the server sends it: {"Content": "<content as JSON text>", "MT": mt}.
std::string Message(const std::string& mt, const boost::json::object& content);
// The request's "Content" parsed (an empty object when it has none or it is no JSON object).
boost::json::object ContentOf(const fakeserver::Request& request);

// PrePay2Service -> PrePay2Client and StoreBuyGoods2Server -> StoreBuyGoods2Client.
class PayServer {
 public:
  struct PrePay {
    bool answer = true;
    int code = 0;
    std::optional<std::string> storeName;  // another store than asked
    int replies = 1;                       // the same reply this many times
  };
  struct Buy {
    bool answer = true;
    int code = 0;
    bool repeatReceipt = false;
    int replies = 1;
    std::optional<std::string> receipt;  // a receipt other than the request's
    int ignoreFirst = 0;                 // leave this many requests unanswered first
  };

  void SetPrePay(const PrePay& p);
  void SetBuy(const Buy& b);
  // The merchant order ids handed out, in order ("mch-1", "mch-2", ...).
  std::vector<std::string> Orders() const;

  std::optional<std::vector<std::string>> Answer(const fakeserver::Request& request);

 private:
  mutable std::mutex lock_;
  PrePay prepay_;
  Buy buy_;
  std::vector<std::string> orders_;
  int buysSeen_ = 0;
};

// GeneralShopBuyGoods2Server -> GeneralShopBuyGoods2Client with `code`, followed by a fresh shop info when
// one is given.
std::optional<std::vector<std::string>> AnswerShopBuy(const fakeserver::Request& request, int code,
                                                      const std::optional<boost::json::object>& freshInfo = {});

// Pushes.
std::string Base64(const std::string& text);
std::string ShopTable(const std::string& classType, const std::vector<std::string>& base64Rows);
std::string ShopTableComplete();
std::string ShopInfo(const boost::json::object& shopInfo);

}  // namespace fakepay
