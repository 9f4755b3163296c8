#pragma once
// MessageDispatcher: the stack's message handler. Routes each received message by its type name to the
// handlers registered for it, in registration order, all with one NetMessageData. On a server it drops
// every message from a session that has not logged in, except the INoLoginMsg types (the login
// request), which live in their own table.

#include <map>
#include <string>

#include "peernet/message_handler.h"

namespace peernet {

class MessageDispatcher : public IMessageHandler {
 public:
  explicit MessageDispatcher(bool isServer) : IMessageHandler(isServer) {}

  using IMessageHandler::RegisterMsgEvent;
  using IMessageHandler::UnregisterMsgEvent;

  void DispatchMessage(const SessionPtr& session, const std::string& msgType,
                       const std::shared_ptr<INetSerializable>& msgData) override;
  void RegisterMsgEvent(std::string_view msgType, bool noLogin, const MessageHandlerDelegate& handler) override;
  // A type with no entry logs "No RegisterMessage:" + the name; an emptied entry stays.
  void UnregisterMsgEvent(std::string_view msgType, bool noLogin, const MessageHandlerDelegate& handler) override;

 private:
  std::map<std::string, MessageHandlerDelegate, std::less<>> messageHandlers_;
  std::map<std::string, MessageHandlerDelegate, std::less<>> noLoginMessageHandlers_;
};

}  // namespace peernet
