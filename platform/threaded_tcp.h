#pragma once
// A threaded TCP transport: one event-loop thread per server or client object (epoll over its
// non-blocking sockets), with a thread-safe queue of connected, data and disconnected events that the
// owner polls.
//
// Frames are a 4-byte big-endian payload length, then the payload, at most MaxMessageSize (16384)
// bytes. The loop cuts every whole frame out of one read and hands the events of one pass over under
// one lock. A received length above the limit closes that connection (the stream cannot be trusted
// past it); a send above the limit is refused and reported as failure. Nagle's algorithm is off and a
// write that cannot proceed for SendTimeoutMs (5000) fails and closes the connection.
//
// A server refuses (with a log line) connections beyond MaxConnections (0: no limit) and any
// connection it cannot take on; refusing one never stops the others.
//
// Send may be called from any thread: it appends the frame to the connection's output, and the loop
// writes everything gathered for a connection in one system call, so frames never interleave and a
// burst costs few writes. A peer that stops reading holds at most a few megabytes before senders wait
// as on a blocking socket. Connection ids start at 1 and are never reused while the object lives. The
// loop thread is joined by Stop (server) or Disconnect / destruction (client).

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
  std::string address;  // Connected: the peer's "host:port"
};

struct TcpSettings {
  std::size_t MaxMessageSize = 16384;
  bool NoDelay = true;
  int SendTimeoutMs = 5000;
  int ConnectTimeoutMs = 5000;
  int MaxConnections = 1024;  // a server's open connections at once; 0: no limit
};

class TcpConnection;  // one socket (threaded_tcp.cpp)
namespace tcp {
class EventLoop;
class FrameBuffer;
}  // namespace tcp

// What the server and the client share: the event queue, the connections and the loop.
class TcpCommon {
 public:
  explicit TcpCommon(TcpSettings settings);
  virtual ~TcpCommon();
  TcpCommon(const TcpCommon&) = delete;
  TcpCommon& operator=(const TcpCommon&) = delete;

  // The next event without waiting; false when none is pending.
  bool GetNextMessage(TcpEvent& event);
  // Every pending event at once, appended to `events` (one lock for the lot); false when none.
  bool TakeMessages(std::deque<TcpEvent>& events);
  int ReceiveQueueCount() const;
  const TcpSettings& Settings() const { return settings_; }

  // False (logged) for an unknown or closed connection, a payload above the limit, or a failed write.
  bool Send(std::int32_t connectionId, std::span<const std::uint8_t> data);
  // Closes the connection; its disconnected event follows. False for an unknown id.
  bool Disconnect(std::int32_t connectionId);
  int ConnectionCount() const;

 protected:
  std::int32_t NextConnectionId() { return nextId_.fetch_add(1); }
  std::shared_ptr<TcpConnection> Find(std::int32_t connectionId) const;

  // The loop: `listenFd` (or -1) is accepted from; runs until a stop is asked, or (with `untilIdle`)
  // until no connection is left.
  void Run(const std::stop_token& stop, int listenFd, bool untilIdle);
  // Takes an open socket on under `id` (loop thread); false (the socket closed) when it cannot.
  bool Adopt(int fd, std::string address, std::int32_t id);
  void StopLoop(std::jthread& thread);
  void Enqueue(TcpEvent event);

  const TcpSettings settings_;

 private:
  void AcceptAll(int listenFd);
  void FlushAll();
  void Flush(TcpConnection& connection);
  void ReadReady(TcpConnection& connection, std::uint32_t events);
  void Close(TcpConnection& connection);
  void HandOver();

  mutable std::mutex events_lock_;  // guards events_
  std::deque<TcpEvent> events_;
  mutable std::mutex connections_lock_;  // guards connections_
  std::map<std::int32_t, std::shared_ptr<TcpConnection>> connections_;
  std::atomic<std::int32_t> nextId_{1};
  std::unique_ptr<tcp::EventLoop> loop_;
  std::unique_ptr<tcp::FrameBuffer> buffer_;  // loop thread only
  std::vector<TcpEvent> pending_;  // loop thread only: this pass's events, handed over at its end
  std::mutex flush_lock_;          // guards toFlush_
  std::vector<std::shared_ptr<TcpConnection>> toFlush_;  // connections with frames for the loop to write
  std::vector<std::shared_ptr<TcpConnection>> flushing_;  // loop thread only
  std::vector<std::shared_ptr<TcpConnection>> blocked_;   // loop thread only: sockets that were full
};

class ThreadedTcpServer : public TcpCommon {
 public:
  explicit ThreadedTcpServer(TcpSettings settings = {}) : TcpCommon(settings) {}
  ~ThreadedTcpServer() override { Stop(); }

  // Listens on `port` (0: one the system chooses) at `bindAddress` ("" listens on every address,
  // IPv6 and IPv4 where the host has both). False (logged) when already listening or on a socket error.
  bool Start(int port, std::string_view bindAddress = {});
  // Closes the listener and every connection (their disconnected events follow) and joins the loop.
  void Stop();
  bool Active() const { return listenFd_.load() >= 0; }
  // The port actually listened on; 0 when not listening.
  int LocalPort() const { return localPort_.load(); }
  std::string GetClientAddress(std::int32_t connectionId) const;

 private:
  std::mutex start_lock_;  // orders Start and Stop
  std::atomic<int> listenFd_{-1};
  std::atomic<int> localPort_{0};
  std::jthread loop_;
};

class ThreadedTcpClient : public TcpCommon {
 public:
  explicit ThreadedTcpClient(TcpSettings settings = {}) : TcpCommon(settings) {}
  ~ThreadedTcpClient() override { Disconnect(); }

  // Starts connecting on the loop thread and returns at once: a connected event follows, or a
  // disconnected event when the attempt fails. False while a connection is open or opening.
  bool Connect(std::string_view host, int port);
  bool Send(std::span<const std::uint8_t> data) { return TcpCommon::Send(current_.load(), data); }
  // Closes the connection (its disconnected event follows) and joins the loop thread.
  void Disconnect();
  bool Connected() const;

 private:
  std::mutex connect_lock_;  // orders Connect and Disconnect
  std::atomic<std::int32_t> current_{0};
  std::atomic<bool> opening_{false};
  std::jthread loop_;
};

}  // namespace platform
