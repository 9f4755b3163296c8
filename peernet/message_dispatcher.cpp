/*
 * Looks up a message's type name in two handler tables, one for types that need a login and one
 * for those that don't, and calls the handlers found. Registration picks the table by its noLogin
 * flag. The tables have no lock here, so registering and dispatching must not overlap on different
 * threads.
 */
#include "peernet/message_dispatcher.h"

#include "engine/base/log.h"
#include "peernet/player.h"

namespace peernet {

void MessageDispatcher::DispatchMessage(const SessionPtr& session, const std::string& msgType,
                                        const std::shared_ptr<INetSerializable>& msgData) {
  const MessageHandlerDelegate* handlers = nullptr;
  // This table is asked first, so a type present in both needs a login on a server, and its
  // handlers in the other table are not called.
  if (auto it = messageHandlers_.find(msgType); it != messageHandlers_.end()) {
    if (isServer && !PlayerManager::IsLogin(session)) {
      engine::Debug::LogError("No Login cant use msg:" + msgType);
      return;
    }
    handlers = &it->second;
  } else if (auto no = noLoginMessageHandlers_.find(msgType); no != noLoginMessageHandlers_.end()) {
    handlers = &no->second;
  }
  if (!handlers || handlers->Empty()) return;
  const MessageHandlerDelegate chain = *handlers;  // a handler may register or unregister meanwhile
  const NetMessageData data(msgType, session, msgData);
  chain(data);
}

void MessageDispatcher::RegisterMsgEvent(std::string_view msgType, bool noLogin, const MessageHandlerDelegate& handler) {
  auto& table = noLogin ? noLoginMessageHandlers_ : messageHandlers_;
  auto it = table.find(msgType);
  if (it == table.end()) it = table.emplace(std::string(msgType), MessageHandlerDelegate{}).first;
  it->second.Combine(handler);
}

void MessageDispatcher::UnregisterMsgEvent(std::string_view msgType, bool noLogin,
                                           const MessageHandlerDelegate& handler) {
  // The flag must be the one used to register, or the entry is sought in the wrong table.
  auto& table = noLogin ? noLoginMessageHandlers_ : messageHandlers_;
  auto it = table.find(msgType);
  if (it == table.end()) {
    engine::Debug::LogError("No RegisterMessage:" + std::string(msgType));
    return;
  }
  it->second.Remove(handler);
}

}  // namespace peernet
