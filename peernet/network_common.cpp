/*
 * Carries traffic between the transport and the message handler in steps that meet at locked
 * queues, so no application handler runs on the receive or send thread. The receive step owns the
 * session map: it creates an entry on connect, routes data packets through it and erases it on
 * disconnect. SendData serialises and queues, and the send step later wraps the body through
 * plug-in 0. Update drains what the receive step queued. Stop must run while the transport still
 * exists, because both steps reach it through the configuration.
 */
#include "peernet/network_common.h"

#include <stdexcept>

#include "engine/base/log.h"
#include "peernet/net_debug.h"
#include "peernet/packet_receiver.h"

namespace peernet {
namespace {

std::string ErrorText(const std::exception& e) { return engine::ExceptionText(e); }

}  // namespace

NetworkCommon::NetworkCommon(std::shared_ptr<NetConfiguration> configuration)
    : configuration_(std::move(configuration)) {
  if (!configuration_) throw std::invalid_argument("NetConfiguration is null ! ");
  // Init comes before the threads start because both steps fetch the transport and plug-ins from
  // the configuration. A derived constructor runs after this one, so whatever it sets is set while
  // the threads may already be running.
  configuration_->Init(*this);
  if (configuration_->UseMultithreading()) {
    receiveUpdateThread_.Start(std::chrono::milliseconds(deltaTimeThread), [this] { LoopDealwithReceiveData(); },
                               /*stepFirst=*/false);
    sendUpdateThread_.Start(std::chrono::milliseconds(sendDeltaTimeThread), [this] { Send2TransportProcess(); });
  }
}

NetworkCommon::~NetworkCommon() {
  // Normally Stop already ran (the derived side's destructor calls it); this only makes sure no thread
  // outlives the object.
  receiveUpdateThread_.Stop();
  sendUpdateThread_.Stop();
  // Release runs here only if Stop has not already done it.
  if (!stopped_) {
    stopped_ = true;
    configuration_->Release();
  }
}

bool NetworkCommon::NetStart(int port) {
  if (auto* transport = Transport()) return transport->Start(port);
  return false;
}

void NetworkCommon::SetAddress(std::string address, int port) {
  {
    std::lock_guard lock(address_lock_);
    networkAddress_ = std::move(address);
  }
  networkPort_ = port;
}

std::string NetworkCommon::NetworkAddress() const {
  std::lock_guard lock(address_lock_);
  return networkAddress_;
}

// True means queued, not sent. The message is read only during this call, so the caller may
// destroy it afterwards. A null session is accepted here, but the send step discards its entry.
bool NetworkCommon::SendData(const SessionPtr& session, std::string msgType, const INetSerializable* messageData) {
  if (!Transport()) return false;
  const INetMsgSerializer* serializer = configuration_->GetMsgSerializer();
  if (!serializer) {
    NetDebug::LogError("No INetMsgSerializer!");
    return false;
  }
  try {
    if (msgType.empty() && messageData) msgType = serializer->GetMsgType(*messageData);
    auto body = serializer->Serialize(msgType, messageData);
    sendMsgLoop_.Enqueue(SendMsgTempData{session, std::move(body)});
    return true;
  } catch (const std::exception& e) {
    NetDebug::LogError("INetMsgSerializer error:" + ErrorText(e));
    return false;
  }
}

// Bypasses the send queue and writes on the calling thread, so these bytes can overtake bodies
// still waiting in sendMsgLoop_.
bool NetworkCommon::Sendbytes(const SessionPtr& session, std::span<const std::uint8_t> bytes) {
  if (!session) return false;
  auto* transport = Transport();
  return transport && transport->Send(session->ConnectionId(), bytes);
}

void NetworkCommon::AddNetEvent(TransportEventData eventData) {
  std::lock_guard lock(events_lock_);
  netEventDatas_.push_back(std::move(eventData));
}

void NetworkCommon::LoopDealwithReceiveData() {
  // Held for the whole step, the sweep included; sessions_ and lastSweep_ have no other guard.
  std::lock_guard step(step_lock_);
  auto* transport = Transport();
  if (!transport) return;
  const auto& plugins = configuration_->GetNetMsgProcessPlugins();
  TransportEventData event;
  while (transport->Receive(event)) {
    auto found = sessions_.find(event.connectionId);
    SessionPtr session = found != sessions_.end() ? found->second.session : nullptr;
    try {
      switch (event.type) {
        case ENetworkEvent::ConnectEvent: {
          session = std::make_shared<Session>(event.connectionId, event.remoteAddress);
          session->SetUseStatistics(configuration_->UseStatistics());
          if (session->UseStatistics()) session->SetConnectTimeInStatistic();
          const auto now = std::chrono::steady_clock::now();
          // Stored before the plug-ins hear of it. If the id is already present, its entry is
          // replaced and both clocks restart.
          sessions_[event.connectionId] = SessionEntry{session, now, now};
          for (const auto& plugin : plugins) plugin->PeerConnectedEvent(session);
          event.session = session;
          AddNetEvent(std::move(event));
          break;
        }
        case ENetworkEvent::DataEvent: {
          if (!session) {
            NetDebug::LogError("session is null, connectionId :" + std::to_string(event.connectionId) +
                               " is not Connnected");
            // Leaving here also skips this round's sweep for silent sessions.
            return;  // the remaining events are read on the next round
          }
          // `found` is valid here because a session that is not null can only have come from it.
          // Any data event counts as a sign of life, even if its payload then fails to parse.
          found->second.lastHeard = std::chrono::steady_clock::now();
          ReceivePacket(*configuration_, session, event.data);
          break;
        }
        case ENetworkEvent::DisconnectEvent: {
          if (session && session->UseStatistics()) session->SetDisconnectTimeInStatistic();
          // The local `session` keeps the object alive after the erase, for the plug-ins and for
          // the queued event. It is null when the id had no entry, and the event is still passed
          // on.
          sessions_.erase(event.connectionId);
          for (const auto& plugin : plugins) plugin->DisconnectedEvent(session, event.disconnectInfo);
          event.session = session;
          AddNetEvent(std::move(event));
          break;
        }
      }
    } catch (const std::exception& e) {
      // A plug-in hook that throws costs only its own event; the receive thread goes on.
      NetDebug::LogError("Receive error:" + ErrorText(e));
    }
    // The event was moved from or still holds the last packet; a fresh one keeps old fields out of
    // the next Receive.
    event = TransportEventData{};
  }
  DropSilentSessions();
}

void NetworkCommon::DropSilentSessions() {
  const std::chrono::milliseconds idleTimeout(idleTimeoutMs_.load());
  const auto now = std::chrono::steady_clock::now();
  // Sweeps are at least 250 ms apart, so limits are approximate: with a 5000 ms login deadline, a
  // sweep at 4900 ms lets the peer stay and the next, at 5150 ms or later, drops it.
  if (now - lastSweep_ < std::chrono::milliseconds(250)) return;
  std::chrono::milliseconds loginDeadline{0};
  std::function<bool(const SessionPtr&)> loggedIn;
  {
    std::lock_guard lock(login_lock_);
    loginDeadline = std::chrono::milliseconds(loginDeadlineMs_);
    // Copied so that the callback runs without login_lock_ held and may itself set a new deadline.
    if (loginDeadline.count() > 0) loggedIn = loggedIn_;
  }
  const bool checkLogin = loginDeadline.count() > 0 && loggedIn;
  if (idleTimeout.count() <= 0 && !checkLogin) return;
  lastSweep_ = now;
  auto* transport = Transport();
  for (auto& [id, entry] : sessions_) {
    // Keep-alive frames keep a peer from looking silent, never from having to log in.
    if (checkLogin && !entry.dropAsked && now - entry.connectedAt >= loginDeadline && !loggedIn(entry.session)) {
      NetDebug::LogWarning("Drop connection that did not log in in time:" + entry.session->ToString());
      entry.dropAsked = true;  // asked once, until the transport reports the disconnect
      // Disconnect is only a request. The entry stays until a later receive step reads the
      // disconnect event, so this loop erases nothing while it iterates.
      if (transport) transport->Disconnect(id, EDisconnectReason::Timeout);
      continue;
    }
    if (idleTimeout.count() <= 0 || now - entry.lastHeard < idleTimeout) continue;
    NetDebug::LogWarning("Drop silent connection:" + entry.session->ToString());
    // With a 10000 ms time-out, a peer that is still listed is asked again 10000 ms from now, not
    // at the next sweep.
    entry.lastHeard = now;  // asked once per time-out, until the transport reports the disconnect
    if (transport) transport->Disconnect(id, EDisconnectReason::Timeout);
  }
}

void NetworkCommon::Send2TransportProcess() {
  SendMsgTempData entry;
  // Runs until the queue is empty. An entry that fails is logged and dropped, so it cannot hold up
  // those behind it.
  while (sendMsgLoop_.TryDequeue(entry)) {
    if (!entry.session) continue;
    try {
      NetMsgProcessPluginBase* data = configuration_->GetPlugin(0);
      if (!data) {
        NetDebug::LogError("No NetMsgProcessPluginBase:0");
        continue;
      }
      auto packet = data->SendProcess(entry.session, 0, entry.datas);
      if (!packet) {
        NetDebug::LogError("No Implement NetMsgProcessPluginBase.SendProcess:0");
        continue;
      }
      // Counts the finished packet, not the queued body, and counts it whether or not the
      // transport then accepts it.
      entry.session->StatisticSendPackets(0, static_cast<std::int64_t>(packet->size()));
      Sendbytes(entry.session, *packet);
    } catch (const std::exception& e) {
      NetDebug::LogError("Send error:" + ErrorText(e));
    }
  }
}

// The order is fixed: plug-ins, events, messages, then the owner's hook. When a connect event and
// that peer's first message are both waiting, the connect is reported first; a waiting disconnect
// is likewise reported before messages that arrived ahead of it.
void NetworkCommon::Update(float deltaTime) {
  if (stopped_ || !Transport()) return;
  if (!configuration_->UseMultithreading()) {
    LoopDealwithReceiveData();
    Send2TransportProcess();
  }
  for (const auto& plugin : configuration_->GetNetMsgProcessPlugins()) plugin->Update(deltaTime);
  for (;;) {
    TransportEventData event;
    {
      // The lock covers only the pop, so the receive thread can append while a handler runs, and
      // an event added by a handler is still handled in this frame.
      std::lock_guard lock(events_lock_);
      if (netEventDatas_.empty()) break;
      event = std::move(netEventDatas_.front());
      netEventDatas_.pop_front();
    }
    try {
      OnHandleEvent(event);
    } catch (const std::exception& e) {
      NetDebug::LogError(ErrorText(e));
    }
  }
  try {
    OnHandleMsgPackests();
  } catch (const std::exception& e) {
    NetDebug::LogError(ErrorText(e));
  }
  OnUpdate(deltaTime);
}

// The handler is told before the owner's hook. On the client that hook updates IsConnected, so
// inside the handler's connect callback IsConnected is still false and Send is refused.
void NetworkCommon::OnHandleEvent(const TransportEventData& eventData) {
  IMessageHandler* handler = MsgManager();
  if (eventData.type == ENetworkEvent::DisconnectEvent) {
    if (handler) handler->OnDisconnectedEvent(eventData.session, eventData.disconnectInfo);
    OnDisconnectedEvent(eventData.session, eventData.disconnectInfo);
  } else if (eventData.type == ENetworkEvent::ConnectEvent) {
    if (handler) handler->OnConnectedEvent(eventData.session);
    PeerConnectedEvent(eventData.session);
  }
}

void NetworkCommon::OnHandleMsgPackests() {
  const INetMsgSerializer* serializer = configuration_->GetMsgSerializer();
  MsgPackest packest;
  while (netMsgPackests_.TryDequeue(packest)) {
    // Without a serializer the queue is still emptied, so packets do not pile up.
    if (!serializer) continue;
    std::string msgType;
    std::shared_ptr<INetSerializable> message;
    try {
      message = serializer->Deserialize(packest.contents, msgType);
    } catch (const std::exception& e) {
      // The bad packet is dropped and the rest wait for the next frame.
      NetDebug::LogError("消息序列化失败：" + ErrorText(e));
      return;
    }
    IMessageHandler* handler = MsgManager();
    if (!handler) continue;
    try {
      handler->DispatchMessage(packest.session, msgType, message);
    } catch (const std::exception& e) {
      // Unlike a packet that fails to deserialise, a throwing handler does not end the loop; the
      // next message follows in the same frame.
      NetDebug::LogError("DispatchMessage error:" + ErrorText(e));
    }
  }
}

void NetworkCommon::Stop() {
  if (stopped_) return;
  // Set first, so a Stop called from within the stop hook returns at once and Update does nothing
  // more.
  stopped_ = true;
  // The hook runs while the threads and transport still work, which lets the client ask for a
  // disconnect. Release comes last, because a step in progress may still be using the transport.
  OnStopEvent();
  receiveUpdateThread_.Stop();
  sendUpdateThread_.Stop();
  configuration_->Release();
}

}  // namespace peernet
