/*
 * Adapts the platform's threaded TCP server or client to the polled transport interface. Receive
 * moves the layer's pending events into inbox_ and hands them out one per call, in order. The
 * endpoints and inbox_ are guarded by objects_lock_, while info_lock_ guards the reason that a
 * client's Disconnect leaves for a later Receive. The two locks are never held together, so there
 * is no locking order to keep between them.
 */
#include "peernet/threaded_tcp_transport.h"

#include "engine/base/log.h"
#include "peernet/net_debug.h"

namespace peernet {
namespace {

// "host:port" -> "host" (the port is always the last part, also after an IPv6 host).
std::string HostPart(const std::string& endPoint) {
  // Searching from the end keeps the colons inside an IPv6 host: "[::1]:9132" gives "[::1]",
  // brackets included. Text without a colon comes back whole.
  const auto colon = endPoint.rfind(':');
  return colon == std::string::npos ? endPoint : endPoint.substr(0, colon);
}

}  // namespace

ThreadedTcpTransport::ThreadedTcpTransport(bool isServer, platform::TcpSettings settings)
    : INetworkTransport(isServer), settings_(settings) {
  if (isServer) server_ = std::make_shared<platform::ThreadedTcpServer>(settings_);
  else client_ = std::make_shared<platform::ThreadedTcpClient>(settings_);
}

bool ThreadedTcpTransport::Start(int port) {
  std::lock_guard lock(objects_lock_);
  if (server_) return server_->Start(port, bindAddress_);
  return true;
}

int ThreadedTcpTransport::LocalPort() const {
  std::lock_guard lock(objects_lock_);
  return server_ ? server_->LocalPort() : 0;
}

bool ThreadedTcpTransport::Connect(std::string_view address, int port) {
  try {
    std::shared_ptr<platform::ThreadedTcpClient> client;
    {
      // Copying the pointer lets the connect run without objects_lock_, so other calls are not
      // held up by it, and keeps the client alive through a concurrent Destroy.
      std::lock_guard lock(objects_lock_);
      client = client_;
    }
    if (!client) return false;
    client->Connect(address, port);
    return true;
  } catch (const std::exception& e) {
    NetDebug::LogError(engine::ExceptionText(e));
    return false;
  }
}

bool ThreadedTcpTransport::Receive(TransportEventData& eventData) {
  eventData = TransportEventData{};
  platform::TcpEvent event;
  {
    std::lock_guard lock(objects_lock_);
    // Everything pending comes over at once; later calls are served from here without the layer's lock.
    if (inbox_.empty()) {
      // Refilling only an empty inbox keeps the order. With three events pending, this call takes
      // all three and returns the first; the next two calls find the rest here.
      if (server_) server_->TakeMessages(inbox_);
      else if (client_) client_->TakeMessages(inbox_);
    }
    if (inbox_.empty()) return false;
    event = std::move(inbox_.front());
    inbox_.pop_front();
  }
  eventData.connectionId = event.connectionId;
  eventData.data = std::move(event.data);
  std::lock_guard lock(info_lock_);
  // Copied before the Disconnected case below resets the stored value, so a reason is reported
  // with one disconnect and does not leak into the next.
  eventData.disconnectInfo = disconnectInfo_;
  switch (event.type) {
    case platform::TcpEvent::Type::Connected:
      eventData.type = ENetworkEvent::ConnectEvent;
      eventData.remoteAddress = HostPart(event.address);
      break;
    case platform::TcpEvent::Type::Data: eventData.type = ENetworkEvent::DataEvent; break;
    case platform::TcpEvent::Type::Disconnected:
      eventData.type = ENetworkEvent::DisconnectEvent;
      disconnectInfo_ = EDisconnectInfo{};
      break;
  }
  return true;
}

bool ThreadedTcpTransport::Send(std::int64_t connectionId, std::span<const std::uint8_t> data) {
  try {
    std::shared_ptr<platform::ThreadedTcpServer> server;
    std::shared_ptr<platform::ThreadedTcpClient> client;
    {
      std::lock_guard lock(objects_lock_);
      server = server_;
      client = client_;
    }
    if (server) return server->Send(static_cast<std::int32_t>(connectionId), data);
    if (client) return client->Send(data);
    return false;
  } catch (const std::exception& e) {
    NetDebug::LogError(engine::ExceptionText(e));
    return false;
  }
}

bool ThreadedTcpTransport::Disconnect(std::int64_t connectionId, EDisconnectReason disconnectReason) {
  try {
    std::shared_ptr<platform::ThreadedTcpServer> server;
    std::shared_ptr<platform::ThreadedTcpClient> client;
    {
      std::lock_guard lock(objects_lock_);
      server = server_;
      client = client_;
    }
    if (server) {
      // The qualified name selects the TcpCommon version that takes an id, whatever Disconnect the
      // derived class declares itself.
      server->TcpCommon::Disconnect(static_cast<std::int32_t>(connectionId));
    } else if (client) {
      {
        std::lock_guard lock(info_lock_);
        // Stored before the connection is closed, because another thread may receive the
        // disconnect event as soon as the call below takes effect.
        disconnectInfo_ = EDisconnectInfo{disconnectReason, 0};
      }
      client->TcpCommon::Disconnect(static_cast<std::int32_t>(connectionId));
    }
    return true;
  } catch (const std::exception& e) {
    NetDebug::LogError(engine::ExceptionText(e));
    return false;
  }
}

void ThreadedTcpTransport::Destroy() {
  std::shared_ptr<platform::ThreadedTcpServer> server;
  std::shared_ptr<platform::ThreadedTcpClient> client;
  {
    std::lock_guard lock(objects_lock_);
    server = std::move(server_);
    client = std::move(client_);
    // Events not yet received are dropped with the endpoints, so Receive returns false after
    // Destroy.
    inbox_.clear();
  }
  // Closing happens outside the lock, on pointers no other call can fetch any more; calls that
  // copied them earlier still hold valid objects.
  if (client) client->Disconnect();
  if (server) server->Stop();
}

}  // namespace peernet
