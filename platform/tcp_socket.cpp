/*
 * Opens, connects, writes and reads TCP sockets on Linux, cuts the byte stream into
 * length-prefixed frames, and waits on many descriptors through epoll. A reader calls ReadFrom,
 * then Next until it stops giving frames, then KeepRest, which carries the unfinished tail over to
 * that connection's next read. Threads with work for an EventLoop call Wake, which makes Wait
 * return through an eventfd registered under key 0. Sockets belong to the caller, while the loop
 * closes only its own two descriptors.
 */
#include "platform/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "engine/base/log.h"

namespace platform::tcp {

int OpenListener(int port, std::string_view bindAddress, bool nonBlocking) {
  sockaddr_storage address{};
  socklen_t length = 0;
  int family = AF_INET6;
  const std::string bind(bindAddress);
  // Both pointers view the same storage, and only the one that matches the chosen family may be
  // filled in. Only numeric addresses are parsed, so a host name is refused as a bad address.
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
  if (bind.empty() || bind == "::") {
    v6->sin6_family = AF_INET6;
    v6->sin6_addr = in6addr_any;
    v6->sin6_port = htons(static_cast<std::uint16_t>(port));
    length = sizeof(sockaddr_in6);
  } else if (::inet_pton(AF_INET, bind.c_str(), &v4->sin_addr) == 1) {
    family = AF_INET;
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<std::uint16_t>(port));
    length = sizeof(sockaddr_in);
  } else if (::inet_pton(AF_INET6, bind.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<std::uint16_t>(port));
    length = sizeof(sockaddr_in6);
  } else {
    engine::Debug::LogError("TCP listen: bad bind address " + bind);
    return -1;
  }
  const int type = SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0);
  int fd = ::socket(family, type, 0);
  if (fd < 0 && family == AF_INET6 && bind.empty()) {
    // No IPv6 on this host: every IPv4 address instead.
    family = AF_INET;
    // Clears the IPv6 fields written earlier, since the IPv4 fields overlay the same bytes.
    address = {};
    v4->sin_family = AF_INET;
    v4->sin_addr.s_addr = htonl(INADDR_ANY);
    v4->sin_port = htons(static_cast<std::uint16_t>(port));
    length = sizeof(sockaddr_in);
    fd = ::socket(family, type, 0);
  }
  if (fd < 0) {
    engine::Debug::LogError(std::string("TCP listen: no socket: ") + std::strerror(errno));
    return -1;
  }
  const int one = 1;
  const int zero = 0;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // Lets the IPv6 socket accept IPv4 peers too, whatever the system default. It has to be set
  // before bind.
  if (family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    engine::Debug::LogError("TCP listen on port " + std::to_string(port) + " failed: " + std::strerror(errno));
    ::close(fd);
    return -1;
  }
  return fd;
}

// Needed after listening on port 0, when only the system knows which port it chose.
int BoundPort(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
}

std::string AddressText(const sockaddr_storage& address, socklen_t length, bool withPort) {
  char host[NI_MAXHOST] = {};
  char service[NI_MAXSERV] = {};
  // The numeric flags avoid name lookups, which could block. A failure gives an empty text.
  if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return {};
  return withPort ? std::string(host) + ":" + service : std::string(host);
}

namespace {

// Expects a non-blocking socket, so that connect returns at once and the waiting can be bounded
// here. The caller closes the descriptor when this returns false.
bool WaitConnected(int fd, const addrinfo* a, int timeoutMs, const std::stop_token& stop) {
  if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) return true;
  if (errno != EINPROGRESS) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The deadline is checked only between polls, so the wait can overrun it by about one 50 ms
  // slice.
  while (!stop.stop_requested() && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLOUT, 0};
    const int r = ::poll(&p, 1, 50);  // short slices: a stop request is seen soon
    if (r < 0 && errno != EINTR) return false;
    if (r <= 0) continue;
    // A failed connect also makes the socket writable, so only SO_ERROR tells success from
    // refusal.
    int error = 0;
    socklen_t len = sizeof error;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
    return error == 0;
  }
  return false;
}

}  // namespace

int Connect(const std::string& host, int port, int timeoutMs, std::stop_token stop, bool nonBlocking) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(port);
  if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list); rc != 0) {
    engine::Debug::LogWarning("TCP connect: cannot resolve " + host + ": " + ::gai_strerror(rc));
    return -1;
  }
  int connected = -1;
  // The time-out applies to each address: three silent addresses at 2000 ms each can take about
  // six seconds. A stop request ends the search and is reported like a failure.
  for (addrinfo* a = list; a && connected < 0 && !stop.stop_requested(); a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    if (WaitConnected(fd, a, timeoutMs, stop)) connected = fd;
    else ::close(fd);
  }
  ::freeaddrinfo(list);
  if (connected < 0) {
    engine::Debug::LogWarning("TCP connect to " + host + ":" + service + " failed");
    return -1;
  }
  // Sockets are created non-blocking for the timed connect, so a caller wanting a blocking one
  // needs it switched back.
  if (!nonBlocking) SetNonBlocking(connected, false);
  return connected;
}

void SetNoDelay(int fd, bool on) {
  const int value = on ? 1 : 0;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value);
}

void SetSendTimeout(int fd, int milliseconds) {
  timeval tv{};
  tv.tv_sec = milliseconds / 1000;
  // The remainder goes into microseconds: 1500 ms is 1 s and 500000 us. Zero in both fields means
  // no time-out.
  tv.tv_usec = (milliseconds % 1000) * 1000;
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

void SetNonBlocking(int fd, bool on) {
  // The current flags are read first so that only O_NONBLOCK changes.
  const int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK));
}

void CloseFd(int fd) {
  // Negative values are ignored, so a descriptor that was never opened can be passed.
  if (fd >= 0) ::close(fd);
}

bool WriteAll(int fd, std::span<const std::span<const std::uint8_t>> parts, int timeoutMs) {
  constexpr std::size_t kMaxParts = 8;
  iovec vec[kMaxParts];
  std::size_t count = 0;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    // More than eight non-empty parts are refused before anything is written. A false result from
    // later on may leave part of the data sent, so the stream can then be cut in the middle of a
    // frame.
    if (count == kMaxParts) return false;
    vec[count++] = iovec{const_cast<std::uint8_t*>(part.data()), part.size()};
  }
  std::size_t first = 0;
  while (first < count) {
    msghdr message{};
    message.msg_iov = vec + first;
    message.msg_iovlen = count - first;
    // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE, which
    // ends the process by default.
    const ssize_t r = ::sendmsg(fd, &message, MSG_NOSIGNAL);
    if (r < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
      pollfd p{fd, POLLOUT, 0};
      const int ready = ::poll(&p, 1, timeoutMs);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) {
        // A poll that times out does not set errno, so it is set here for a caller that reads it.
        errno = ready == 0 ? ETIMEDOUT : errno;
        return false;
      }
      continue;
    }
    // Skips the parts that went out whole, then trims the next one. With parts of 4 and 10 bytes
    // and 7 sent, the first is dropped and the second goes on from byte 3 with 7 left.
    auto sent = static_cast<std::size_t>(r);
    while (first < count && sent >= vec[first].iov_len) sent -= vec[first++].iov_len;
    if (first < count) {
      vec[first].iov_base = static_cast<std::uint8_t*>(vec[first].iov_base) + sent;
      vec[first].iov_len -= sent;
    }
  }
  return true;
}

// ---- framing ----

long FrameBuffer::ReadFrom(int fd, std::vector<std::uint8_t>& rest) {
  // Anything still buffered from the previous read is forgotten here, so KeepRest must have run
  // before.
  start_ = 0;
  end_ = rest.size();
  // The buffer only grows, and it leaves at least readSize_ bytes free behind the carried ones.
  if (data_.size() < end_ + readSize_) data_.resize(end_ + readSize_);
  if (!rest.empty()) std::memcpy(data_.data(), rest.data(), rest.size());
  rest.clear();
  if (rest.capacity() > 4096) std::vector<std::uint8_t>().swap(rest);  // a big frame's bytes are not kept
  for (;;) {
    const ssize_t r = ::recv(fd, data_.data() + end_, data_.size() - end_, 0);
    if (r > 0) {
      end_ += static_cast<std::size_t>(r);
      return static_cast<long>(r);
    }
    if (r == 0) return 0;
    if (errno == EINTR) continue;
    // The carried bytes were already moved out of rest, so KeepRest is needed after this result
    // too, or they are lost.
    if (errno == EAGAIN || errno == EWOULDBLOCK) return -2;
    return -1;
  }
}

FrameBuffer::Result FrameBuffer::Next(std::span<const std::uint8_t>& payload) {
  if (end_ - start_ < 4) return Result::NeedMore;
  const std::uint32_t length = FrameLength(data_.data() + start_);
  // Tested before asking for more bytes, so an oversized frame is refused from its header alone.
  if (length > maxFrame_) return Result::BadLength;
  // The first test ensures at least 4 bytes, so the subtraction cannot wrap. With 20 bytes
  // buffered and frames of length 10, the first takes 14; the 6 left give NeedMore, and start_
  // stays at that header.
  if (end_ - start_ - 4 < length) return Result::NeedMore;
  payload = {data_.data() + start_ + 4, length};
  start_ += 4 + std::size_t{length};
  return Result::Frame;
}

void FrameBuffer::KeepRest(std::vector<std::uint8_t>& rest) const {
  // Copies from start_, so it belongs after the last Next call; any whole frame not yet taken is
  // kept as well.
  rest.assign(data_.begin() + static_cast<std::ptrdiff_t>(start_), data_.begin() + static_cast<std::ptrdiff_t>(end_));
}

// ---- event loop ----

EventLoop::EventLoop() {
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Key 0 marks the eventfd, which is how Wait tells it from a caller's descriptor.
  if (Valid()) Add(wake_, EPOLLIN, 0);
  else engine::Debug::LogError(std::string("TCP event loop: ") + std::strerror(errno));
}

EventLoop::~EventLoop() {
  CloseFd(wake_);
  CloseFd(epoll_);
}

bool EventLoop::Add(int fd, std::uint32_t events, std::uint64_t key) {
  epoll_event e{};
  e.events = events;
  e.data.u64 = key;
  return ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e) == 0;
}

bool EventLoop::Modify(int fd, std::uint32_t events, std::uint64_t key) {
  // The modification replaces both the event mask and the key, so the caller must pass the key
  // again even when only the events change.
  epoll_event e{};
  e.events = events;
  e.data.u64 = key;
  return ::epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &e) == 0;
}

void EventLoop::Remove(int fd) { ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr); }

void EventLoop::Wake() {
  // One write until the loop has come round: a burst of sends from other threads costs one system call
  // and one wake-up, not one each.
  if (wakeAsked_.exchange(true)) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t r = ::write(wake_, &one, sizeof one);
}

void EventLoop::Wait(std::vector<Ready>& ready, int timeoutMs) {
  ready.clear();
  epoll_event events[128];
  // At most 128 events are taken per call, and the others wait for the next one. On an error or
  // interruption n is -1, the loop below is skipped, and the caller sees an empty list as after a
  // time-out.
  const int n = ::epoll_wait(epoll_, events, 128, timeoutMs);
  // Cleared before the caller looks at what it was woken for, so a wake asked after that look writes
  // again. The exchange also makes what the waker wrote before its Wake visible here.
  wakeAsked_.exchange(false);
  for (int i = 0; i < n; ++i) {
    if (events[i].data.u64 == 0) {
      std::uint64_t count = 0;
      // Reading resets the eventfd's counter; otherwise it would stay readable and every later
      // Wait would return at once.
      [[maybe_unused]] const ssize_t r = ::read(wake_, &count, sizeof count);
      continue;
    }
    ready.push_back({events[i].data.u64, events[i].events});
  }
}

}  // namespace platform::tcp
