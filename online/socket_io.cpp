/*
 * Wraps the system socket calls for the transports. Host names become address texts, texts become
 * socket addresses, and Connect turns one of those into a connected descriptor that the caller
 * must close. Connect and WaitReadable poll the socket together with the read end of a Wake, so
 * another thread can end either wait. Failures come back as values with an error text, except in
 * Resolve, which throws.
 */
#include "online/socket_io.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/log.h"

namespace online::socket_io {

std::optional<Address> ParseLiteral(std::string_view ip, int port) {
  const std::string text(ip);
  Address a;
  // Checked before the cast to 16 bits, which would turn 65536 into port 0.
  if (port < 0 || port > 65535) return std::nullopt;
  // The storage is zeroed and large enough for either family, so the fields not set below stay
  // zero.
  auto* v4 = reinterpret_cast<sockaddr_in*>(&a.storage);
  if (::inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<std::uint16_t>(port));
    a.length = sizeof(sockaddr_in);
    a.family = AF_INET;
    return a;
  }
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&a.storage);
  if (::inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<std::uint16_t>(port));
    a.length = sizeof(sockaddr_in6);
    a.family = AF_INET6;
    return a;
  }
  return std::nullopt;
}

std::vector<std::string> Resolve(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Naming one socket type keeps the resolver from listing the same address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
  if (rc != 0) throw engine::Exception("resolve ->" + host + "<-: " + ::gai_strerror(rc));
  std::vector<std::string> out;
  for (addrinfo* p = list; p != nullptr; p = p->ai_next) {
    char text[INET6_ADDRSTRLEN] = {};
    const void* at = p->ai_family == AF_INET6 ? static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(p->ai_addr)->sin6_addr)
                                              : static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr);
    if (::inet_ntop(p->ai_family, at, text, sizeof text) == nullptr) continue;
    std::string s(text);
    bool seen = false;
    // Drops repeats by text and keeps the first, so the resolver's order survives.
    for (const auto& o : out) seen = seen || o == s;
    if (!seen) out.push_back(std::move(s));
  }
  ::freeaddrinfo(list);
  if (out.empty()) throw engine::Exception("resolve ->" + host + "<-: no address");
  return out;
}

std::string AddressText(const Address& address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.family == AF_INET6) {
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&address.storage)->sin6_addr, text, sizeof text);
  } else {
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&address.storage)->sin_addr, text, sizeof text);
  }
  return text;
}

Wake::Wake() {
  // Non-blocking, so Signal cannot hang on a full pipe. If the pipe cannot be made, both ends stay
  // -1, which poll ignores and Signal skips.
  if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) fds_[0] = fds_[1] = -1;
}
Wake::~Wake() {
  if (fds_[0] >= 0) ::close(fds_[0]);
  if (fds_[1] >= 0) ::close(fds_[1]);
}
void Wake::Signal() {
  const char b = 1;
  // The waits below only poll for this byte and do not read it, so one signal also ends each later
  // wait on the same Wake.
  if (fds_[1] >= 0) [[maybe_unused]] auto n = ::write(fds_[1], &b, 1);
}

int Connect(const Address& address, int type, const Wake& wake, std::string& error) {
  // Non-blocking, so that connect returns at once with EINPROGRESS and the wait can happen in
  // poll, where the wake is heard too.
  const int fd = ::socket(address.family, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  if (type == SOCK_STREAM) {
    // Turns off the delay that gathers small writes, so short frames leave at once.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
    if (errno != EINPROGRESS) {
      error = std::strerror(errno);
      ::close(fd);
      return -1;
    }
    pollfd fds[2] = {{fd, POLLOUT, 0}, {wake.ReadFd(), POLLIN, 0}};
    for (;;) {
      const int n = ::poll(fds, 2, -1);
      if (n < 0 && errno == EINTR) continue;
      // The wake is looked at before the socket, so a cancel wins even when the connect completes
      // in the same poll.
      if (n < 0 || (fds[1].revents & POLLIN)) {
        error = n < 0 ? std::strerror(errno) : "cancelled";
        ::close(fd);
        return -1;
      }
      if (fds[0].revents) break;
    }
    // A ready socket only means that the attempt has ended; SO_ERROR tells whether it succeeded.
    int so_error = 0;
    socklen_t len = sizeof so_error;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &so_error, &len);
    if (so_error != 0) {
      error = std::strerror(so_error);
      ::close(fd);
      return -1;
    }
  }
  // Blocking from here on; a send that cannot proceed for 5 s fails instead of hanging its thread.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  timeval timeout{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  return fd;
}

WaitResult WaitReadable(int fd, const Wake& wake) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {wake.ReadFd(), POLLIN, 0}};
  for (;;) {
    const int n = ::poll(fds, 2, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return WaitResult::Error;
    // A wake outranks waiting data, so a closing connection stops without another read.
    if (fds[1].revents & POLLIN) return WaitResult::Woken;
    // Error and hang-up flags count as readable too; the caller's recv then returns the actual
    // reason.
    if (fds[0].revents) return WaitResult::Readable;
  }
}

// MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising SIGPIPE, which
// would end the process by default.
bool SendAll(int fd, const std::uint8_t* data, std::size_t size, bool datagram, std::string& error) {
  if (datagram) {
    if (::send(fd, data, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size)) return true;
    error = std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? std::strerror(errno) : "connection closed";
      return false;
    }
    // A stream send may take only a part: if 600 of 1000 bytes go out, the next round sends 400
    // from offset 600.
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace online::socket_io
