/*
 * Turns the framed TCP library's messages into transport events and passes sends and disconnects
 * the other way, over either a server or a client chosen once in the constructor. The owner polls
 * Receive, which hands out one message per call. The two endpoint pointers are the shared state
 * and are read under objects_lock_. Send and Disconnect copy them and Destroy moves them out, so
 * that those library calls run after the lock is released.
 */
#include "peernet/simple_tcp_transport.h"

#include "engine/base/log.h"
#include "peernet/net_debug.h"

namespace peernet {

SimpleTCPTransport::SimpleTCPTransport(bool isServer) : INetworkTransport(isServer) {
  tcp::Logger::UseEngineLog();
  if (isServer) server_ = std::make_shared<tcp::Server>();
  else client_ = std::make_shared<tcp::Client>();
}

bool SimpleTCPTransport::Start(int port) {
  std::lock_guard lock(objects_lock_);
  return server_ ? server_->Start(port, bindAddress_) : true;
}

int SimpleTCPTransport::LocalPort() const {
  std::lock_guard lock(objects_lock_);
  return server_ ? server_->LocalPort() : 0;
}

bool SimpleTCPTransport::Connect(std::string_view address, int port) {
  try {
    std::lock_guard lock(objects_lock_);
    if (!client_) return false;
    client_->Connect(std::string(address), port);
    return true;
  } catch (const std::exception& e) {
    NetDebug::LogError(engine::ExceptionText(e));
    return false;
  }
}

bool SimpleTCPTransport::Receive(TransportEventData& eventData) {
  // Cleared first, so an object reused between polls keeps nothing from the last event, even when
  // no message is waiting.
  eventData = TransportEventData{};
  tcp::Message m;
  bool got = false;
  std::string address;
  {
    std::lock_guard lock(objects_lock_);
    if (server_) got = server_->GetNextMessage(m);
    else if (client_) got = client_->GetNextMessage(m);
    // The address is looked up while the lock still keeps Destroy from taking server_. A client's
    // own connect event leaves remoteAddress empty.
    if (got && server_ && m.eventType == tcp::EventType::Connected) address = server_->GetClientAddress(m.connectionId);
  }
  if (!got) return false;
  eventData.connectionId = m.connectionId;
  eventData.data = std::move(m.data);
  switch (m.eventType) {
    case tcp::EventType::Connected:
      eventData.type = ENetworkEvent::ConnectEvent;
      eventData.remoteAddress = std::move(address);
      break;
    case tcp::EventType::Data: eventData.type = ENetworkEvent::DataEvent; break;
    case tcp::EventType::Disconnected: eventData.type = ENetworkEvent::DisconnectEvent; break;
  }
  // Filled in for connect and data events too, so the reason has a meaning only together with
  // DisconnectEvent.
  eventData.disconnectInfo.Reason = m.disconnectReason == tcp::DisconnectReason::DisconnectPeerCalled
                                        ? EDisconnectReason::DisconnectPeerCalled
                                        : EDisconnectReason::ConnectionFailed;
  return true;
}

bool SimpleTCPTransport::Send(std::int64_t connectionId, std::span<const std::uint8_t> data) {
  try {
    // These copies keep the endpoint alive if Destroy runs on another thread in the middle of the
    // send.
    std::shared_ptr<tcp::Server> server;
    std::shared_ptr<tcp::Client> client;
    {
      std::lock_guard lock(objects_lock_);
      server = server_;
      client = client_;
    }
    // The library numbers connections with int, hence the narrowing. A client has a single
    // connection, so its id is ignored.
    if (server) return server->Send(static_cast<int>(connectionId), data);
    return client && client->Send(data);
  } catch (const std::exception& e) {
    NetDebug::LogError(engine::ExceptionText(e));
    return false;
  }
}

bool SimpleTCPTransport::Disconnect(std::int64_t connectionId, EDisconnectReason) {
  try {
    std::shared_ptr<tcp::Server> server;
    std::shared_ptr<tcp::Client> client;
    {
      std::lock_guard lock(objects_lock_);
      server = server_;
      client = client_;
    }
    if (server) server->Disconnect(static_cast<int>(connectionId));
    else if (client) client->Disconnect();
    return true;
  } catch (const std::exception& e) {
    NetDebug::LogError(engine::ExceptionText(e));
    return false;
  }
}

void SimpleTCPTransport::Destroy() {
  std::shared_ptr<tcp::Server> server;
  std::shared_ptr<tcp::Client> client;
  {
    std::lock_guard lock(objects_lock_);
    // Moving the pointers out makes a repeated call, such as the destructor's after an explicit
    // Destroy, find null and do nothing.
    server = std::move(server_);
    client = std::move(client_);
  }
  if (client) client->Disconnect();
  if (server) server->Stop();
}

}  // namespace peernet
