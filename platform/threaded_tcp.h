#pragma once
// A threaded TCP transport: a listener thread per server and one reader thread per connection, with a
// thread-safe queue of connected, data and disconnected events that the owner polls.
//
// Frames are a 4-byte big-endian payload length, then the payload, at most MaxMessageSize (16384)
// bytes. A received length above the limit closes that connection (the stream cannot be trusted past
// it); a send above the limit is refused and reported as failure. Nagle's algorithm is off and a
// write that cannot proceed for SendTimeoutMs (5000) fails and closes the connection.
//
// Send may be called from any thread: writes to one connection are serialised by its lock, so frames
// never interleave. Connection ids start at 1 and are never reused while the object lives. Every
// thread is joined by Stop (server) or Disconnect / destruction (client).

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace platform {

struct TcpEvent {
  enum class Type : std::uint8_t { Connected = 0, Data = 1, Disconnected = 2 };
  Type type = Type::Connected;
  std::int32_t connectionId = 0;
  std::vector<std::uint8_t> data;
};

struct TcpSettings {
  std::size_t MaxMessageSize = 16384;
  bool NoDelay = true;
  int SendTimeoutMs = 5000;
  int ConnectTimeoutMs = 5000;
};

class TcpConnection;  // one socket and its reader thread (threaded_tcp.cpp)

// What the server and the client share: the event queue and the connections.
class TcpCommon {
 public:
  explicit TcpCommon(TcpSettings settings) : settings_(settings) {}
  virtual ~TcpCommon();
  TcpCommon(const TcpCommon&) = delete;
  TcpCommon& operator=(const TcpCommon&) = delete;

  // The next event without waiting; false when none is pending.
  bool GetNextMessage(TcpEvent& event);
  int ReceiveQueueCount() const;
  const TcpSettings& Settings() const { return settings_; }

  // False (logged) for an unknown or closed connection, a payload above the limit, or a failed write.
  bool Send(std::int32_t connectionId, std::span<const std::uint8_t> data);
  // Closes the connection; its disconnected event follows. False for an unknown id.
  bool Disconnect(std::int32_t connectionId);
  int ConnectionCount() const;

  // Called by connections (threaded_tcp.cpp).
  void Enqueue(TcpEvent event);
  void Finished(std::int32_t connectionId);

 protected:
  std::int32_t NextConnectionId() { return nextId_.fetch_add(1); }
  void AddConnection(std::shared_ptr<TcpConnection> connection);
  void CloseAll();
  // Joins the readers of closed connections.
  void Reap();

  const TcpSettings settings_;

  std::shared_ptr<TcpConnection> Find(std::int32_t connectionId) const;

 private:

  mutable std::mutex events_lock_;  // guards events_
  std::deque<TcpEvent> events_;
  mutable std::mutex connections_lock_;  // guards connections_ and finished_
  std::map<std::int32_t, std::shared_ptr<TcpConnection>> connections_;
  std::vector<std::shared_ptr<TcpConnection>> finished_;
  std::atomic<std::int32_t> nextId_{1};
};

class ThreadedTcpServer : public TcpCommon {
 public:
  explicit ThreadedTcpServer(TcpSettings settings = {}) : TcpCommon(settings) {}
  ~ThreadedTcpServer() override { Stop(); }

  // Listens on `port` (0: one the system chooses) at `bindAddress` ("" listens on every address,
  // IPv6 and IPv4 where the host has both). False (logged) when already listening or on a socket error.
  bool Start(int port, std::string_view bindAddress = {});
  void Stop();
  bool Active() const { return listenFd_.load() >= 0; }
  // The port actually listened on; 0 when not listening.
  int LocalPort() const { return localPort_.load(); }
  std::string GetClientAddress(std::int32_t connectionId) const;

 private:
  void AcceptLoop(std::stop_token stop);

  std::mutex start_lock_;  // orders Start and Stop
  std::atomic<int> listenFd_{-1};
  std::atomic<int> localPort_{0};
  std::jthread listener_;
};

class ThreadedTcpClient : public TcpCommon {
 public:
  explicit ThreadedTcpClient(TcpSettings settings = {}) : TcpCommon(settings) {}
  ~ThreadedTcpClient() override { Disconnect(); }

  // Starts connecting on a background thread and returns at once: a connected event follows, or a
  // disconnected event when the attempt fails. False while a connection is open or opening.
  bool Connect(std::string_view host, int port);
  bool Send(std::span<const std::uint8_t> data) { return TcpCommon::Send(current_.load(), data); }
  // Closes the connection (its disconnected event follows) and joins its thread.
  void Disconnect();
  bool Connected() const;

 private:
  std::mutex connect_lock_;  // orders Connect and Disconnect
  std::atomic<std::int32_t> current_{0};
};

}  // namespace platform
