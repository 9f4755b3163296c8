#pragma once
// ResendMessageManager: requests that must reach the game server even across a lost connection or a
// restart. Each is kept, per logged-in user, in the record "ResendMsgFile" (key: the user id, value: the
// JSON text of that user's queue), stored after every change, re-sent every 2 s of scaled game time while
// startResend holds, and removed when a message of its confirming type arrives; that reply goes to
// ReceiveMsgCallBack. Record saves are atomic (temporary file, then rename): a crash at any instant leaves
// the old queue or the new one.
//
// Logged texts never hold the requests' content (it may carry receipts). Main thread only.

#include <boost/describe/class.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/record_manager.h"
#include "core/json/json_utils.h"
#include "engine/base/multicast.h"
#include "online/json_message.h"
#include "online/login_seam.h"

namespace online {

class ResendMessageManager {
 public:
  struct ResendMessage {
    std::string removeMT;  // the message type whose arrival confirms this request
    std::string mt;        // the request's type
    std::string content;   // the request as its message text (online/message_text.h)
    bool noSend = false;   // kept but not re-sent
    BOOST_DESCRIBE_CLASS(ResendMessage, (), (removeMT, mt, content, noSend), (), ())
  };

  static constexpr std::string_view ResendMsgFile = "ResendMsgFile";
  static inline float resendTime = 2;
  static inline bool startResend = false;
  static inline engine::Multicast<const std::shared_ptr<MessageClassInterface>&> ReceiveMsgCallBack;
  // As ReceiveMsgCallBack, with the request the reply removed (its stored form).
  static inline engine::Multicast<const std::shared_ptr<MessageClassInterface>&, const ResendMessage&>
      ReceiveMsgRequestCallBack;

  // Which stored request a reply of `removeMT` confirms (say, by a receipt both carry). Without one, a
  // reply confirms the first request waiting for its type; with one, only a request it matches, and a
  // reply that matches none is logged and confirms nothing.
  using ReplyMatcher = std::function<bool(const ResendMessage& request, const MessageClassInterface& reply)>;
  static void SetReplyMatcher(const std::string& removeMT, ReplyMatcher matcher);

  static void Init();

  template <class T>
  static void AddResendMessage(const T& data, const std::string& removeMT, bool noSend) {
    Add(std::string(engine::TypeOf<T>().name), MessageText::ToJson(data).value_or(""), removeMT, noSend);
  }
  template <class T>
  static std::optional<std::vector<T>> GetData(const std::string& key);

  static void OnUserLogin(const LoginReply& reply);
  static void LoadRecord();
  static void SaveRecord();
  static void Update();
  static void MessageReceiveCallBack(InputNetworkMessageEvent& inputEvent);

  static const std::vector<ResendMessage>& Messages() { return msgs; }
  static const std::optional<std::string>& UserID() { return user; }
  static void ResetForTests();

 private:
  static void Add(std::string mt, std::string content, const std::string& removeMT, bool noSend);

  static inline std::optional<std::string> user;  // the logged-in user's id
  static inline float tempResendTime = 0;
  static inline std::vector<ResendMessage> msgs;
  static inline bool s_isInit = false;
  static inline std::map<std::string, ReplyMatcher, std::less<>> matchers;
};

template <class T>
std::optional<std::vector<T>> ResendMessageManager::GetData(const std::string& key) {
  const std::string text = core::RecordManager::GetStringRecord(std::string(ResendMsgFile), key, "");
  if (text.empty()) return std::nullopt;
  return core::JsonUtils::FromJson<std::vector<T>>(text);
}

}  // namespace online
