#pragma once
// The input events through which the game-server client reaches the game on the main thread: one per
// received message (its event key is the message type) and one per change of the connection state. They
// travel on the input event bus, so they are recorded and replayed with the rest of the input.
// InputNetworkEventProxy takes them from two small ring pools: a handler must not keep an event after it
// returns (the sixth message event is the first one again).

#include <boost/describe/class.hpp>

#include <array>
#include <memory>
#include <optional>

#include "core/input/input_event.h"
#include "core/input/input_proxy.h"
#include "core/json/json_value.h"
#include "online/network_types.h"

namespace online {

class InputNetworkMessageEvent : public core::InputEventOf<InputNetworkMessageEvent, core::IInputEventBase> {
 public:
  std::string m_MessgaeType;
  std::optional<std::string> m_content;  // the body as text, filled for recording

  void Reset() override;
  std::string GetEventKey() override { return m_MessgaeType; }
  std::string Serialize() const override;

  // The body; read back from m_content when the event was rebuilt from text.
  const core::JsonObject& Data();
  void SetData(core::JsonObject data) { m_data = std::move(data); }

  BOOST_DESCRIBE_CLASS(InputNetworkMessageEvent, (core::IInputEventBase), (m_MessgaeType, m_content), (), ())

 private:
  std::optional<core::JsonObject> m_data;
};

class InputNetworkConnectStatusEvent
    : public core::InputEventOf<InputNetworkConnectStatusEvent, core::IInputEventBase> {
 public:
  NetworkState m_status = NetworkState::ConnectBreak;

  InputNetworkConnectStatusEvent() = default;
  explicit InputNetworkConnectStatusEvent(NetworkState status) : m_status(status) {}

  BOOST_DESCRIBE_CLASS(InputNetworkConnectStatusEvent, (core::IInputEventBase), (m_status), (), ())
};

class InputNetworkEventProxy : public core::IInputProxyBase {
 public:
  static constexpr int c_msgPoolSize = 5;
  static constexpr int c_connectMsgPool = 2;

  static void DispatchMessageEvent(const std::string& massageType, core::JsonObject data);
  static void DispatchStatusEvent(NetworkState status);
  static InputNetworkMessageEvent& GetMsgEvent();
  // The message event taken last (for the error log of a failed dispatch).
  static InputNetworkMessageEvent& LastMsgEvent();
  static InputNetworkConnectStatusEvent& GetConnectMsgEvent(NetworkState status);
  static void InitPool();
  static void ResetForTests();

 private:
  static inline std::array<std::unique_ptr<InputNetworkMessageEvent>, c_msgPoolSize> m_msgPool;
  static inline std::array<std::unique_ptr<InputNetworkConnectStatusEvent>, c_connectMsgPool> m_connectMsgPool;
  static inline int m_msgIndex = 0;
  static inline int m_connectIndex = 0;
  static inline bool isInit = false;
};

}  // namespace online
