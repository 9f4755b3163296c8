#pragma once
// The small socket layer under both TCP transports: a listener, a connect with a time-out, a whole
// write, the 4-byte big-endian length framing with a reusable receive buffer that cuts every whole
// frame out of one read, and an epoll loop that other threads can wake.
//
// Descriptors are plain ints owned by the caller (closed with CloseFd); failures are logged and
// reported as -1 or false, never thrown.

#include <atomic>
#include <cstdint>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <vector>

namespace platform::tcp {

// Listens on `port` (0: one the system chooses) at `bindAddress` ("" or "::" is every address, IPv6
// and IPv4 where the host has both). -1 (logged) on a bad address or a socket error.
int OpenListener(int port, std::string_view bindAddress, bool nonBlocking);
// The port a socket is bound to; 0 when unknown.
int BoundPort(int fd);
// "host:port" of an address, numeric; `withPort` false gives the host alone.
std::string AddressText(const sockaddr_storage& address, socklen_t length, bool withPort = true);

// Connects to `host`:`port` (every address the name gives, in turn), each attempt bounded by
// `timeoutMs` and given up when `stop` is requested. The socket comes back blocking unless `nonBlocking`.
// -1 (logged) when no address answered.
int Connect(const std::string& host, int port, int timeoutMs, std::stop_token stop, bool nonBlocking);

void SetNoDelay(int fd, bool on);
void SetSendTimeout(int fd, int milliseconds);
void SetNonBlocking(int fd, bool on);
void CloseFd(int fd);

// Writes every byte of `parts` in order (one system call when the socket takes them all), waiting at
// most `timeoutMs` whenever the socket cannot take more. False on an error or the time-out.
bool WriteAll(int fd, std::span<const std::span<const std::uint8_t>> parts, int timeoutMs);

// ---- framing ----

inline void PutFrameLength(std::uint32_t length, std::uint8_t* out) {
  out[0] = static_cast<std::uint8_t>(length >> 24);
  out[1] = static_cast<std::uint8_t>(length >> 16);
  out[2] = static_cast<std::uint8_t>(length >> 8);
  out[3] = static_cast<std::uint8_t>(length);
}
inline std::uint32_t FrameLength(const std::uint8_t* in) {
  return (std::uint32_t{in[0]} << 24) | (std::uint32_t{in[1]} << 16) | (std::uint32_t{in[2]} << 8) | std::uint32_t{in[3]};
}

// Cuts frames out of reads. One buffer, kept between reads (one per reading thread), takes each read
// whole; every whole frame in it is handed out as a view, and only the bytes of an unfinished frame are
// kept aside per connection (`rest`), so an idle connection holds no receive buffer at all.
class FrameBuffer {
 public:
  enum class Result : std::uint8_t { Frame, NeedMore, BadLength };
  explicit FrameBuffer(std::size_t maxFrame, std::size_t readSize = 64 * 1024) : maxFrame_(maxFrame), readSize_(readSize) {}

  // Starts with the connection's unfinished bytes, then one recv: bytes read, 0 when the peer closed,
  // -1 on an error, -2 when nothing is there yet (a non-blocking socket). `rest` is emptied.
  long ReadFrom(int fd, std::vector<std::uint8_t>& rest);
  // The next whole frame's payload (valid until the next ReadFrom). A length above the maximum gives
  // BadLength: the stream has no frame boundaries left to trust.
  Result Next(std::span<const std::uint8_t>& payload);
  // Puts the bytes of an unfinished frame back aside for the connection's next read.
  void KeepRest(std::vector<std::uint8_t>& rest) const;
  std::size_t Buffered() const { return end_ - start_; }

 private:
  std::vector<std::uint8_t> data_;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  const std::size_t maxFrame_;
  const std::size_t readSize_;
};

// ---- event loop ----

// One epoll set and an eventfd that wakes its Wait from any thread.
class EventLoop {
 public:
  EventLoop();
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  bool Valid() const { return epoll_ >= 0 && wake_ >= 0; }
  // `key` comes back with the descriptor's events; key 0 is the loop's own wake-up.
  bool Add(int fd, std::uint32_t events, std::uint64_t key);
  bool Modify(int fd, std::uint32_t events, std::uint64_t key);
  void Remove(int fd);
  void Wake();

  struct Ready {
    std::uint64_t key;
    std::uint32_t events;
  };
  // Waits up to `timeoutMs` (-1: no limit) and fills `ready`; a wake-up is consumed, not reported.
  // Wakes asked while the loop is busy are folded into one: the loop must look at what wakes stand for
  // (queued work) after every Wait, whatever it reports.
  void Wait(std::vector<Ready>& ready, int timeoutMs);

 private:
  int epoll_ = -1;
  int wake_ = -1;
  std::atomic<bool> wakeAsked_{false};  // a wake is written and the loop has not come round since
};

}  // namespace platform::tcp
