#pragma once
// SimpleTCP: the stack's own small framed TCP library, a client and a server that exchange frames
// (4-byte big-endian signed length, then that many bytes, up to 50 MiB by default) and report
// connects, data and disconnects as messages in a queue that the owner polls.
//
// Each connection has a reader thread (1 MiB reads into a growing buffer) and a send thread that writes
// queued frames in batches of up to 50 per socket write. A frame length out of range closes that
// connection: past a bad length the stream has no frame boundaries left to trust. Every connection
// reports exactly one Disconnected, whichever cause comes first, and nothing of it follows that.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "peernet/log_sinks.h"
#include "peernet/safe_queue.h"

namespace peernet::tcp {

enum class EventType : std::uint8_t { Connected = 0, Data = 1, Disconnected = 2 };
enum class DisconnectReason : std::uint8_t { None = 0, ConnectionFailed = 1, DisconnectPeerCalled = 2 };

struct Message {
  int connectionId = 0;
  EventType eventType = EventType::Connected;
  std::vector<std::uint8_t> data;
  DisconnectReason disconnectReason = DisconnectReason::None;
};

// The library's three log sinks. Unset, Log and LogWarning write a line to standard output and LogError
// to standard error; the transport adapter points them at the engine log.
class Logger {
 public:
  using Hook = LogSinks::Hook;
  static void Log(std::string_view text) { Sinks().Log(text); }
  static void LogWarning(std::string_view text) { Sinks().LogWarning(text); }
  static void LogError(std::string_view text) { Sinks().LogError(text); }
  // An empty hook restores the default.
  static void SetLog(Hook hook) { Sinks().SetLog(std::move(hook)); }
  static void SetLogWarning(Hook hook) { Sinks().SetLogWarning(std::move(hook)); }
  static void SetLogError(Hook hook) { Sinks().SetLogError(std::move(hook)); }
  static void UseEngineLog() { Sinks().UseEngineLog(); }
  static void ResetToDefaults() { Sinks().ResetToDefaults(); }

 private:
  static LogSinks& Sinks();
};

class Utils {
 public:
  static std::array<std::uint8_t, 4> IntToBytesBigEndian(std::int32_t value);
  static void IntToBytesBigEndianNonAlloc(std::int32_t value, std::span<std::uint8_t> bytes);
  static std::int32_t BytesToIntBigEndian(std::span<const std::uint8_t> bytes);
};

// Received bytes not yet framed. Consumed bytes are dropped by moving a read offset, and the storage is
// compacted only when the consumed part outgrows the rest, so many small frames in one read cost
// linear time.
class DynamicBuffer {
 public:
  explicit DynamicBuffer(std::size_t size = 1 << 20) { data_.reserve(size); }
  std::size_t Length() const { return data_.size() - start_; }
  std::span<const std::uint8_t> View() const { return {data_.data() + start_, Length()}; }
  void WriteBuffer(std::span<const std::uint8_t> bytes) { data_.insert(data_.end(), bytes.begin(), bytes.end()); }
  void Remove(std::size_t size);
  void Clear() {
    data_.clear();
    start_ = 0;
  }

 private:
  std::vector<std::uint8_t> data_;
  std::size_t start_ = 0;
};

// Frame extraction over a DynamicBuffer.
class FrameReader {
 public:
  enum class Result { Frame, NeedMore, BadLength };
  explicit FrameReader(std::int32_t maxPacketLength = 52428800) : maxPacketLength_(maxPacketLength) {}
  void Append(std::span<const std::uint8_t> bytes) { buffer_.WriteBuffer(bytes); }
  // The next complete frame's payload into `payload`. A length below 0 or above the maximum gives
  // BadLength (the buffer is emptied and "Buffer异常保护：" + the length logged).
  Result ReadData(std::vector<std::uint8_t>& payload);
  std::size_t Buffered() const { return buffer_.Length(); }
  std::int32_t MaxPacketLength() const { return maxPacketLength_; }
  void SetMaxPacketLength(std::int32_t max) { maxPacketLength_ = max; }

 private:
  DynamicBuffer buffer_;
  std::int32_t maxPacketLength_;
};

class TCPSession;  // one socket, its reader and its sender (simple_tcp.cpp)

class Common {
 public:
  virtual ~Common() = default;
  bool GetNextMessage(Message& message) { return receiveQueue_.TryDequeue(message); }
  int ReceiveQueueCount() const { return receiveQueue_.Count(); }
  void Enqueue(Message message) { receiveQueue_.Enqueue(std::move(message)); }

  bool NoDelay = true;
  int SendTimeout = 5000;  // ms
  std::int32_t MaxPacketLength = 52428800;
  static constexpr int kBatch = 50;  // frames per socket write

 protected:
  peernet::SafeQueue<Message> receiveQueue_;
};

class Client : public Common {
 public:
  ~Client() override { Disconnect(); }
  bool Connected() const;
  // Nothing when connected; otherwise drops the old messages and sends and connects in the background.
  void Connect(const std::string& ip, int port);
  // Queues the frame; false when not connected (the frame would be lost).
  bool Send(std::span<const std::uint8_t> data);
  // One Disconnected with DisconnectPeerCalled; every thread joined.
  void Disconnect();

 private:
  mutable std::mutex session_lock_;  // guards session_
  std::shared_ptr<TCPSession> session_;
};

class Server : public Common {
 public:
  ~Server() override { Stop(); }
  // Listens on every local address ("" bind address) or the one given; false when active or the
  // socket cannot be bound.
  bool Start(int port, const std::string& bindAddress = {});
  void Stop();
  bool Active() const { return listenFd_.load() >= 0; }
  int LocalPort() const { return localPort_.load(); }
  bool Send(int connectionId, std::span<const std::uint8_t> data);
  bool Disconnect(int connectionId);
  std::string GetClientAddress(int connectionId) const;
  // Throws std::overflow_error "connection id limit reached: " + the id at the largest 32-bit value.
  int NextConnectionId();
  void SetCounterForTest(int value) { counter_ = value; }

  // Called by sessions when they end.
  void Finished(int connectionId);

 private:
  std::shared_ptr<TCPSession> Find(int connectionId) const;

  std::atomic<int> listenFd_{-1};
  std::atomic<int> localPort_{0};
  std::jthread listenerThread_;
  mutable std::mutex clients_lock_;  // guards clients_ and finished_
  std::map<int, std::shared_ptr<TCPSession>> clients_;
  std::vector<std::shared_ptr<TCPSession>> finished_;
  std::atomic<int> counter_{0};
};

}  // namespace peernet::tcp
