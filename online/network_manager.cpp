/*
 * Static front of the game-server connection that moves network events onto the main thread. The
 * transport's callbacks only append to locked lists; Update, called on each application update,
 * empties them and dispatches the entries as input events. Heartbeat replies are sorted out on
 * arrival into a list of their own, which GetHeartBeatMessage consumes. Init or Install must come
 * before SetServer and Connect, since without a codec these have no effect on a connection.
 * Dispose undoes the wiring and ends the threads.
 */
#include "online/network_manager.h"

#include "core/app/application_manager.h"
#include "core/input/input_manager.h"
#include "engine/base/log.h"
#include "online/log_mask.h"
#include "online/message_json.h"
#include "online/network_events.h"
#include "online/socket_io.h"

namespace online {

void NetworkManager::Init(const std::string& networkInterfaceName, const std::string& socketName) {
  auto& registry = engine::TypeRegistry::Instance();
  // Both objects are created before Install touches anything, so an unknown class name throws and
  // leaves the current connection as it was.
  auto codec = registry.CreateOrThrow<INetworkInterface>(networkInterfaceName);
  auto transport = registry.CreateOrThrow<SocketBase>(socketName);
  Install(std::move(codec), std::move(transport), nullptr, ProtocolType::Tcp);
}

void NetworkManager::Install(std::unique_ptr<INetworkInterface> codec, std::unique_ptr<SocketBase> transport,
                             std::shared_ptr<const MsgCompressBase> msgCompress, ProtocolType protocolType) {
  if (s_network) Dispose();
  transport->m_protocolType = protocolType;
  // Compressor and transport are in place before NetInit, which uses the transport and calls the
  // codec's Init.
  codec->msgCompress = std::move(msgCompress);
  codec->m_socketService = std::move(transport);
  s_network = std::move(codec);
  NetInit();
}

void NetworkManager::NetInit() {
  core::InputManager::LoadDispatcher<InputNetworkConnectStatusEvent>();
  core::InputManager::LoadDispatcher<InputNetworkMessageEvent>();
  INetworkInterface* codec = s_network.get();
  SocketBase& transport = *codec->m_socketService;
  transport.m_byteCallBack = [codec](std::span<const std::uint8_t> data, int& offset, int length) {
    codec->SpiltMessage(data, offset, length);
  };
  // This callback and the message callback below only queue, so they may run on the transport's
  // threads.
  transport.m_connectStatusCallback = &NetworkManager::ConnectStatusChange;
  transport.Init();
  codec->Init();
  codec->m_messageCallBack = &NetworkManager::ReceviceMeaasge;
  // Dispose removes these three handlers and the two dispatchers above; keep both lists matched.
  core::ApplicationManager::s_OnApplicationUpdate.Add<&NetworkManager::Update>();
  core::ApplicationManager::s_OnApplicationQuit.Add<&NetworkManager::DisConnect>();
  core::ApplicationManager::s_OnApplicationQuit.Add<&NetworkManager::Dispose>();
}

// `heartBeat` must not be null. The old heartbeat is fully ended before the new one is stored, so
// the two never run side by side.
void NetworkManager::SetHeartBeat(std::unique_ptr<HeartBeatBase> heartBeat, int spaceTime, bool threads) {
  std::unique_ptr<HeartBeatBase> old;
  {
    std::lock_guard guard(s_heartBeatLock);
    old = std::move(s_heatBeat);
  }
  if (old) old->Dispose();  // joins its threads, which take the lock above
  old.reset();
  // Taken before the move below, which leaves `heartBeat` empty.
  HeartBeatBase* made = heartBeat.get();
  {
    std::lock_guard guard(s_heartBeatLock);
    s_heatBeat = std::move(heartBeat);
    // Replies meant for the previous heartbeat must not count for the new one.
    s_messageListHeartBeat.clear();
  }
  // Started outside the lock, because threads begun here take it in GetHeartBeatMessage.
  if (threads) {
    made->Init(spaceTime);
  } else {
    made->InitManual(spaceTime);
  }
}

HeartBeatBase& NetworkManager::InitManualHeartBeat(int spaceTime) {
  SetHeartBeat(std::make_unique<HeartBeatBase>(), spaceTime, false);
  // The reference holds only until the next SetHeartBeat or Dispose.
  return *s_heatBeat;
}

void NetworkManager::SetServer(const std::string& IP, int port) {
  engine::Debug::Log("Set IP=>" + IP + ":" + std::to_string(port));
  if (socket_io::ParseLiteral(IP, port)) {
    if (s_network) s_network->SetIPAddress(IP, port);
  } else {
    SetDomain(IP, port);
  }
}

void NetworkManager::SetDomain(const std::string& url, int port) {
  std::vector<std::string> addresses = socket_io::Resolve(url);
  engine::Debug::Log("解析域名：" + addresses.front());
  // The list is moved away here, so the log line that reads its first entry has to come before.
  if (s_network && s_network->m_socketService) s_network->m_socketService->SetAddresses(std::move(addresses), port);
}

void NetworkManager::Connect() {
  if (s_network) s_network->Connect();
}

void NetworkManager::DisConnect() {
  engine::Debug::Log("断开连接");
  if (s_network) s_network->Close();
}

bool NetworkManager::IsConnect() {
  INetworkInterface* codec = s_network.get();
  return codec && codec->m_socketService && codec->m_socketService->isConnect;
}

void NetworkManager::SendMessage(std::span<const std::uint8_t> msg) {
  if (s_network && s_network->m_socketService) s_network->m_socketService->Send(msg);
}

void NetworkManager::SendMessage(const std::string& messageType, core::JsonObject& data) {
  if (IsConnect()) {
    // Errors from the codec pass to the caller; the overload below logs them instead.
    s_network->SendMessage(messageType, data);
  } else {
    engine::Debug::LogError("socket 未连接！");
  }
}

void NetworkManager::SendMessage(core::JsonObject& data) {
  try {
    if (!IsConnect()) {
      engine::Debug::LogError("socket 未连接！");
      return;
    }
    auto mt = message_json::MemberText(data, "MT");
    if (data.contains("MT") && mt) {
      s_network->SendMessage(*mt, data);
    } else {
      engine::Debug::LogError("NetworkManager SendMessage Error ：消息没有加 MT 字段！");
    }
  } catch (const std::exception& e) {
    engine::Debug::LogError("SendMessage Error " + engine::ExceptionText(e));
  }
}

// Takes one reply off the list and tells only whether there was one: with two queued, three calls
// give true, true, false.
bool NetworkManager::GetHeartBeatMessage() {
  std::lock_guard guard(s_heartBeatLock);
  if (s_messageListHeartBeat.empty()) return false;
  s_messageListHeartBeat.pop_front();
  return true;
}

void NetworkManager::ReceviceMeaasge(NetWorkMessage message) {
  if (message.m_MessageType.empty()) {
    engine::Debug::LogError("ReceviceMeaasge m_MessageType is null !");
    return;
  }
  {
    std::lock_guard guard(s_heartBeatLock);
    // The lock is held during the test so that SetHeartBeat or Dispose cannot take the heartbeat
    // away meanwhile. It is released before s_messageLock is taken, so the two are never nested.
    if (s_heatBeat && s_heatBeat->IsHeartBeatMessage(message)) {
      s_messageListHeartBeat.push_back(std::move(message));
      return;
    }
  }
  std::lock_guard guard(s_messageLock);
  s_messageList.push_back(std::move(message));
}

void NetworkManager::ConnectStatusChange(NetworkState status) {
  std::lock_guard guard(s_statusLock);
  s_statusList.push_back(status);
}

void NetworkManager::Update() {
  {
    std::lock_guard guard(s_messageLock);
    // Swapping keeps the lock short and the order of arrival intact. Messages that arrive during
    // dispatch wait for the next Update.
    s_messageDrain.swap(s_messageList);
  }
  // Moved out before dispatching: a handler that dispatches network events itself finds an empty list.
  std::vector<NetWorkMessage> batch;
  batch.swap(s_messageDrain);
  for (NetWorkMessage& message : batch) {
    // The guard is per message, so one failing handler does not cost the rest of the batch.
    try {
      InputNetworkEventProxy::DispatchMessageEvent(message.m_MessageType, std::move(message.m_data));
    } catch (const std::exception& e) {
      std::string content;
      try {
        // The body was moved into the event, so the log has to read it back from there. If writing
        // it fails too, `content` stays empty and the first error is still logged.
        content = message_json::Write(InputNetworkEventProxy::LastMsgEvent().Data());
      } catch (const std::exception&) {
      }
      engine::Debug::LogError("Message Error: MessageType is ->" + message.m_MessageType + "<- MessageContent is ->" +
                              MaskSecrets(content) + "<-\n" + engine::ExceptionText(e));
    }
  }
  batch.clear();
  if (s_messageDrain.empty()) s_messageDrain.swap(batch);  // keeps the allocation for the next frame

  // The shared list is read again after each dispatch, so a state raised by a handler still goes
  // out in this Update: with A and B queued and C added while A is handled, the order is A, B, C.
  for (;;) {
    {
      std::lock_guard guard(s_statusLock);
      s_statusPending.insert(s_statusPending.end(), s_statusList.begin(), s_statusList.end());
      s_statusList.clear();
    }
    if (s_statusPending.empty()) break;
    const NetworkState status = s_statusPending.front();
    // Removed before the dispatch. There is no catch here, so if a handler throws, this state is
    // not repeated and the remaining ones wait in s_statusPending.
    s_statusPending.pop_front();
    InputNetworkEventProxy::DispatchStatusEvent(status);
  }

  // Tested again because a handler above may have disposed the connection.
  if (s_network) s_network->Update();
}

void NetworkManager::Dispose() {
  core::InputManager::UnLoadDispatcher<InputNetworkConnectStatusEvent>();
  core::InputManager::UnLoadDispatcher<InputNetworkMessageEvent>();
  std::unique_ptr<HeartBeatBase> heartBeat;
  {
    std::lock_guard guard(s_heartBeatLock);
    // Moved out under the lock but ended outside it, since its threads may be waiting for that
    // same lock. This comes before the codec is destroyed, so none of them is still running by
    // then.
    heartBeat = std::move(s_heatBeat);
    s_messageListHeartBeat.clear();
  }
  if (heartBeat) heartBeat->Dispose();
  heartBeat.reset();
  // The null tests allow Dispose to run with nothing installed, as ResetForTests may do.
  if (s_network) s_network->Dispose();
  s_network.reset();
  core::ApplicationManager::s_OnApplicationUpdate.Remove<&NetworkManager::Update>();
  core::ApplicationManager::s_OnApplicationQuit.Remove<&NetworkManager::DisConnect>();
  core::ApplicationManager::s_OnApplicationQuit.Remove<&NetworkManager::Dispose>();
}

void NetworkManager::ResetForTests() {
  // Comes first so that the transport's threads have ended and cannot refill the lists cleared
  // below. Dispose itself leaves queued messages and states in place.
  Dispose();
  {
    std::lock_guard guard(s_statusLock);
    s_statusList.clear();
  }
  s_statusPending.clear();
  {
    std::lock_guard guard(s_messageLock);
    s_messageList.clear();
  }
  s_messageDrain.clear();
}

}  // namespace online
