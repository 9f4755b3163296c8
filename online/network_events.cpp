/*
 * Supplies the pooled input events that carry network messages and state changes onto the input
 * bus. The proxy fills its pools on first use and hands out slots in rotation, so dispatching
 * reuses events. A message body is held as a dictionary and turned into text only for recording; a
 * replayed event goes the other way. The pools and indices have no lock and belong to the main
 * thread.
 */
#include "online/network_events.h"

#include "core/input/input_manager.h"
#include "core/json/deserializer.h"
#include "core/json/serializer.h"

namespace online {

void InputNetworkMessageEvent::Reset() {
  IInputEventBase::Reset();
  // The type and the dictionary stay, so whoever takes the event must set both, as
  // DispatchMessageEvent does.
  m_content.reset();
}

std::string InputNetworkMessageEvent::Serialize() const {
  auto* self = const_cast<InputNetworkMessageEvent*>(this);
  // m_data is not a described member, so the body is recorded through m_content. Text already
  // present is kept, so a later SetData does not show in it until Reset.
  if (!m_content || m_content->empty()) self->m_content = core::Serializer::Serialize(self->Data());
  return IInputEventBase::Serialize();
}

const core::JsonObject& InputNetworkMessageEvent::Data() {
  if (!m_data) {
    if (m_content && !m_content->empty()) {
      // Parsed once and then cached; an event with neither dictionary nor text gives an empty
      // dictionary.
      m_data = core::Deserializer(false).Deserialize<core::JsonObject>(*m_content);
    } else {
      m_data.emplace();
    }
  }
  return *m_data;
}

void InputNetworkEventProxy::InitPool() {
  if (isInit) return;
  isInit = true;
  for (auto& e : m_connectMsgPool) e = std::make_unique<InputNetworkConnectStatusEvent>(NetworkState::ConnectBreak);
  for (auto& e : m_msgPool) e = std::make_unique<InputNetworkMessageEvent>();
}

InputNetworkMessageEvent& InputNetworkEventProxy::GetMsgEvent() {
  InitPool();
  InputNetworkMessageEvent& e = *m_msgPool[static_cast<std::size_t>(m_msgIndex)];
  e.Reset();
  m_msgIndex = (m_msgIndex + 1) % c_msgPoolSize;
  return e;
}

InputNetworkMessageEvent& InputNetworkEventProxy::LastMsgEvent() {
  InitPool();
  // Adding the pool size avoids a negative index: with m_msgIndex at 0, (0 + 5 - 1) % 5 gives slot
  // 4.
  return *m_msgPool[static_cast<std::size_t>((m_msgIndex + c_msgPoolSize - 1) % c_msgPoolSize)];
}

InputNetworkConnectStatusEvent& InputNetworkEventProxy::GetConnectMsgEvent(NetworkState status) {
  InitPool();
  InputNetworkConnectStatusEvent& e = *m_connectMsgPool[static_cast<std::size_t>(m_connectIndex)];
  e.IInputEventBase::Reset();
  e.m_status = status;
  m_connectIndex = (m_connectIndex + 1) % c_connectMsgPool;
  return e;
}

void InputNetworkEventProxy::DispatchMessageEvent(const std::string& massageType, core::JsonObject data) {
  // While the proxy is inactive the message is dropped without using up a slot.
  if (!IsActive()) return;
  InputNetworkMessageEvent& e = GetMsgEvent();
  e.m_MessgaeType = massageType;
  e.SetData(std::move(data));
  core::InputManager::Dispatch(e);
}

void InputNetworkEventProxy::DispatchStatusEvent(NetworkState status) {
  if (!IsActive()) return;
  core::InputManager::Dispatch(GetConnectMsgEvent(status));
}

void InputNetworkEventProxy::ResetForTests() {
  // Makes the next getter rebuild the pools; references handed out earlier become invalid.
  isInit = false;
  m_msgIndex = 0;
  m_connectIndex = 0;
  for (auto& e : m_msgPool) e.reset();
  for (auto& e : m_connectMsgPool) e.reset();
}

}  // namespace online
