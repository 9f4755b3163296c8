#pragma once
// The baseline of the round-trip benchmarks: request and reply frames ('&'-terminated) over a bare loopback TCP
// pair with no stack of ours between them. The peer thread answers the Nth frame it reads with replies[N % size];
// Exchange sends one request and reads until its reply's length has arrived, or reports that it did not.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace benchsupport {

class BareExchange {
 public:
  explicit BareExchange(std::vector<std::string> replies) : replies_(std::move(replies)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    ::listen(listener_, 1);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    peer_ = std::jthread([this] { Answer(); });
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    NoDelay(fd_);
    // A reply that never comes ends the wait (the caller reports it) instead of blocking for ever.
    timeval limit{2, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  }
  ~BareExchange() {
    ::close(fd_);  // the peer reads the end and stops
    peer_.join();
    ::close(listener_);
  }
  BareExchange(const BareExchange&) = delete;
  BareExchange& operator=(const BareExchange&) = delete;

  // Sends `request` and waits for `replyBytes` bytes back; false when they did not come within 2 s.
  bool Exchange(const std::string& request, std::size_t replyBytes) {
    ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL);
    std::size_t got = 0;
    while (got < replyBytes) {
      const ssize_t n = ::recv(fd_, buf_, sizeof(buf_), 0);
      if (n <= 0) return false;
      got += static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  static void NoDelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  }
  void Answer() {
    const int fd = ::accept(listener_, nullptr, nullptr);
    NoDelay(fd);
    char buf[4096];
    std::size_t answered = 0;
    for (;;) {
      const ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i) {
        if (buf[i] != '&') continue;
        const std::string& reply = replies_[answered++ % replies_.size()];
        ::send(fd, reply.data(), reply.size(), 0);
      }
    }
    ::close(fd);
  }

  std::vector<std::string> replies_;
  int listener_ = -1;
  int fd_ = -1;
  char buf_[4096];
  std::jthread peer_;
};

}  // namespace benchsupport
