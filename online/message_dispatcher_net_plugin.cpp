/*
 * Moves network reports to the main thread and raises them there as input events. OnReceiveMsg and
 * OnConnectStateChange only append to locked queues; EngineUpdate, hooked to the application's
 * update by Init, steps the client and then drains messages and states through the two Dispatch
 * overloads. The queues are static, while m_hooked belongs to the instance and keeps its hooks
 * from being added or removed twice.
 */
#include "online/message_dispatcher_net_plugin.h"

#include "core/app/application_manager.h"
#include "core/input/input_manager.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "online/log_mask.h"
#include "online/message_json.h"
#include "online/net_client_manager.h"
#include "online/network_events.h"

namespace online {

void MessageDispatcherNetPlugin::Init(std::span<const engine::Value> paramArray) {
  (void)paramArray;
  if (m_hooked) return;
  core::ApplicationManager::s_OnApplicationUpdate.Add<&MessageDispatcherNetPlugin::EngineUpdate>(this);
  core::ApplicationManager::s_OnApplicationQuit.Add<&MessageDispatcherNetPlugin::OnApplicationQuit>(this);
  core::InputManager::LoadDispatcher<InputNetworkConnectStatusEvent>();
  core::InputManager::LoadDispatcher<InputNetworkMessageEvent>();
  m_hooked = true;
}

void MessageDispatcherNetPlugin::Unhook() {
  if (!m_hooked) return;
  m_hooked = false;
  core::ApplicationManager::s_OnApplicationUpdate.Remove<&MessageDispatcherNetPlugin::EngineUpdate>(this);
  core::ApplicationManager::s_OnApplicationQuit.Remove<&MessageDispatcherNetPlugin::OnApplicationQuit>(this);
  core::InputManager::UnLoadDispatcher<InputNetworkConnectStatusEvent>();
  core::InputManager::UnLoadDispatcher<InputNetworkMessageEvent>();
}

void MessageDispatcherNetPlugin::OnApplicationQuit() {
  if (s_network == nullptr) return;
  s_network->DisConnect();
  s_network->Dispose();
}

void MessageDispatcherNetPlugin::OnConnectStateChange(NetworkState status) {
  std::lock_guard guard(s_statusLock);
  s_statusList.push_back(status);
}

void MessageDispatcherNetPlugin::OnReceiveMsg(const NetWorkMessage& message) {
  if (message.m_MessageType.empty()) {
    engine::Debug::LogError("ReceviceMeaasge m_MessageType is null !");
    return;
  }
  std::lock_guard guard(s_messageLock);
  s_messageList.push_back(message);
}

void MessageDispatcherNetPlugin::EngineUpdate() {
  // The client is stepped first, so what it reports during the step is raised in this same frame.
  if (s_network != nullptr) s_network->Update(engine::Time::DeltaTime());

  std::vector<NetWorkMessage> batch;
  {
    std::lock_guard guard(s_messageLock);
    // A message queued by a handler during the loop below lands in the emptied list and waits for
    // the next frame.
    batch.swap(s_messageList);
  }
  for (NetWorkMessage& message : batch) Dispatch(message);

  // States are collected again after each raise, so one reported by a handler still goes out in
  // this frame: with A and B pending and A's handler reporting C, the order is A, B, C.
  for (;;) {
    {
      std::lock_guard guard(s_statusLock);
      s_statusPending.insert(s_statusPending.end(), s_statusList.begin(), s_statusList.end());
      s_statusList.clear();
    }
    if (s_statusPending.empty()) break;
    const NetworkState status = s_statusPending.front();
    s_statusPending.pop_front();  // taken before it is raised: a throwing handler never sees it again
    Dispatch(status);
  }
}

void MessageDispatcherNetPlugin::Dispatch(NetWorkMessage& message) {
  try {
    InputNetworkEventProxy::DispatchMessageEvent(message.m_MessageType, std::move(message.m_data));
  } catch (const std::exception& e) {
    std::string content;  // the body, now held by the event
    // A body that cannot be written is logged as empty text; without this inner catch the
    // exception would leave Dispatch and the rest of the batch would be lost.
    try {
      content = message_json::Write(InputNetworkEventProxy::LastMsgEvent().Data());
    } catch (const std::exception&) {
    }
    engine::Debug::LogError("Message Error: MessageType is ->" + message.m_MessageType + "<- MessageContent is ->" +
                            MaskSecrets(content) + "<-\n" + engine::ExceptionText(e));
  }
}

void MessageDispatcherNetPlugin::Dispatch(NetworkState status) { InputNetworkEventProxy::DispatchStatusEvent(status); }

void MessageDispatcherNetPlugin::ResetForTests() {
  {
    std::lock_guard guard(s_messageLock);
    s_messageList.clear();
  }
  {
    std::lock_guard guard(s_statusLock);
    s_statusList.clear();
  }
  s_statusPending.clear();
}

}  // namespace online
