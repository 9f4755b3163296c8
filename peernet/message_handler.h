#pragma once
// The stack's upper edge: IMessageHandler takes every received message and the connection events on
// the main thread. NetMessageData is what one handler call receives.

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/base/multicast.h"
#include "engine/reflect/type_name.h"
#include "peernet/net_serializable.h"
#include "peernet/net_transport.h"
#include "peernet/session.h"

namespace peernet {

// A message that a session may send before it has logged in (on the server, every other message is
// dropped until then).
class INoLoginMsg {
 public:
  virtual ~INoLoginMsg() = default;
};

struct NetMessageData {
  std::string msgType;
  SessionPtr session;
  std::shared_ptr<INetSerializable> msgData;  // null for a type name nobody registered

  NetMessageData() = default;
  NetMessageData(std::string type, SessionPtr s, std::shared_ptr<INetSerializable> data)
      : msgType(std::move(type)), session(std::move(s)), msgData(std::move(data)) {}

  // The message as T: null when there is no message; throws std::bad_cast when it is of another type.
  template <class T>
  std::shared_ptr<T> GetMessage() const {
    if (!msgData) return nullptr;
    auto typed = std::dynamic_pointer_cast<T>(msgData);
    if (!typed) throw std::bad_cast();
    return typed;
  }
};

using MessageHandlerDelegate = engine::Multicast<const NetMessageData&>;

class IMessageHandler {
 public:
  explicit IMessageHandler(bool isServer) : isServer(isServer) {}
  virtual ~IMessageHandler() = default;

  const bool isServer;

  virtual void DispatchMessage(const SessionPtr& session, const std::string& msgType,
                               const std::shared_ptr<INetSerializable>& msgData) = 0;
  virtual void OnConnectedEvent(const SessionPtr& /*session*/) {}
  virtual void OnDisconnectedEvent(const SessionPtr& /*session*/, const EDisconnectInfo& /*disconnectInfo*/) {}

  // Subscribes to (or unsubscribes from) the messages of T, keyed by T's simple name.
  template <class T>
  void RegisterMsgEvent(const MessageHandlerDelegate& handler) {
    RegisterMsgEvent(engine::SimpleTypeName<T>(), std::is_base_of_v<INoLoginMsg, T>, handler);
  }
  template <class T>
  void UnregisterMsgEvent(const MessageHandlerDelegate& handler) {
    UnregisterMsgEvent(engine::SimpleTypeName<T>(), std::is_base_of_v<INoLoginMsg, T>, handler);
  }
  virtual void RegisterMsgEvent(std::string_view /*msgType*/, bool /*noLogin*/, const MessageHandlerDelegate& /*handler*/) {}
  virtual void UnregisterMsgEvent(std::string_view /*msgType*/, bool /*noLogin*/,
                                  const MessageHandlerDelegate& /*handler*/) {}
};

}  // namespace peernet
