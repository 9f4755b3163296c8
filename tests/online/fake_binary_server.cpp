/*
 * Runs one worker thread that polls a wake pipe, the listening socket and the current client, and
 * cuts the received bytes into frames by their two-byte length. Each whole frame goes through the
 * handler, is recorded, and its reply is sent back on the same thread. Tests work from other
 * threads: they share the state under lock_, wait on changed_, and reach the blocked worker by
 * writing a byte to the pipe. Connections are closed by the worker alone while it runs; the
 * destructor closes the rest after joining it.
 */
#include "fake_binary_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace fakeserver {

// Collects two digits per byte; nibble is -1 while no first digit is waiting. Other characters are
// skipped wherever they stand, and a single digit left at the end is dropped: "0A F" gives just
// the byte 0A.
Bytes FromHex(const std::string& hex) {
  Bytes out;
  int nibble = -1;
  for (char c : hex) {
    int v;
    if (c >= '0' && c <= '9') {
      v = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      v = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      v = c - 'A' + 10;
    } else {
      continue;
    }
    if (nibble < 0) {
      nibble = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(nibble * 16 + v));
      nibble = -1;
    }
  }
  return out;
}

std::string ToHex(const Bytes& bytes) {
  std::string out;
  // Room for a space, two digits and the terminating zero.
  char buf[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
    out += buf;
  }
  return out;
}

FakeBinaryServer::FakeBinaryServer() {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in addr is 0, so the system picks a free one, and getsockname then overwrites addr
  // with the real port.
  socklen_t len = sizeof addr;
  if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 4) != 0 || ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
      ::pipe2(wake_, O_CLOEXEC) != 0)
    throw std::runtime_error("FakeBinaryServer: cannot listen");
  port_ = ntohs(addr.sin_port);
  // Started last, because the worker uses the sockets and the pipe at once. The socket is already
  // listening, so a client may connect as soon as the constructor returns.
  thread_ = std::thread([this] { Run(); });
}

FakeBinaryServer::~FakeBinaryServer() {
  {
    std::lock_guard guard(lock_);
    // Set before the byte is written to the pipe, so the worker finds it when it wakes. The
    // descriptors are closed only after the join, since the worker polls them until then.
    stop_ = true;
  }
  (void)!::write(wake_[1], "x", 1);
  thread_.join();
  if (client_fd_ >= 0) ::close(client_fd_);
  ::close(listen_fd_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

void FakeBinaryServer::SetHandler(Handler handler) {
  std::lock_guard guard(lock_);
  handler_ = std::move(handler);
}

void FakeBinaryServer::Push(const Bytes& bytes) {
  std::lock_guard guard(lock_);
  if (client_fd_ < 0) return;
  std::size_t at = 0;
  while (at < bytes.size()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection closed
    // by the client into an error return instead of a signal that would end the process.
    const ssize_t n = ::send(client_fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return;
    at += static_cast<std::size_t>(n);
  }
}

std::vector<Bytes> FakeBinaryServer::Frames() const {
  std::lock_guard guard(lock_);
  return frames_;
}

bool FakeBinaryServer::WaitForFrames(std::size_t n, std::chrono::milliseconds timeout) {
  std::unique_lock guard(lock_);
  // The condition is tested before waiting, so frames that arrived earlier count too.
  return changed_.wait_for(guard, timeout, [&] { return frames_.size() >= n; });
}

bool FakeBinaryServer::WaitForConnection(std::chrono::milliseconds timeout) {
  std::unique_lock guard(lock_);
  return changed_.wait_for(guard, timeout, [&] { return client_fd_ >= 0; });
}

void FakeBinaryServer::CloseConnection() {
  {
    std::lock_guard guard(lock_);
    // Only a request: the worker does the closing, so the descriptor is not closed while the
    // worker is polling it.
    close_requested_ = true;
  }
  (void)!::write(wake_[1], "x", 1);
}

void FakeBinaryServer::Run() {
  for (;;) {
    int client;
    {
      std::lock_guard guard(lock_);
      if (stop_) return;
      if (close_requested_ && client_fd_ >= 0) {
        ::shutdown(client_fd_, SHUT_RDWR);
        ::close(client_fd_);
        client_fd_ = -1;
        pending_.clear();
      }
      // Cleared even when no client was open, so that an old request does not close the next
      // connection.
      close_requested_ = false;
      client = client_fd_;
    }
    pollfd fds[3] = {{wake_[0], POLLIN, 0}, {listen_fd_, POLLIN, 0}, {client, POLLIN, 0}};
    // Without a client only the first two entries are passed. There is no timeout, so a change of
    // state from another thread needs a byte in the pipe to be noticed.
    if (::poll(fds, client >= 0 ? 3 : 2, -1) < 0) continue;
    if (fds[0].revents & POLLIN) {
      char drain[16];
      (void)!::read(wake_[0], drain, sizeof drain);
    }
    if (fds[1].revents & POLLIN) {
      const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        std::lock_guard guard(lock_);
        // A new connection replaces the old one, and a half-received frame of the old one is
        // dropped with it.
        if (client_fd_ >= 0) ::close(client_fd_);
        client_fd_ = fd;
        pending_.clear();
        changed_.notify_all();
      }
    }
    if (client >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
      std::uint8_t buf[4096];
      const ssize_t n = ::recv(client, buf, sizeof buf, 0);
      // Replies are collected here and sent after the lock is released, because Push takes the
      // same lock.
      std::vector<Bytes> replies;
      {
        std::lock_guard guard(lock_);
        if (client != client_fd_) continue;
        if (n <= 0) {
          ::close(client_fd_);
          client_fd_ = -1;
          pending_.clear();
          continue;
        }
        pending_.insert(pending_.end(), buf, buf + n);
        while (pending_.size() >= 2) {
          // The length is big-endian and does not count its own two bytes: 00 07 means 7 more, so
          // 9 bytes in all are needed. An incomplete frame stays in pending_ for the next read.
          const std::size_t need = ((std::size_t{pending_[0]} << 8) | pending_[1]) + 2;
          if (pending_.size() < need) break;
          Bytes frame(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(need));
          pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(need));
          // Runs with lock_ held, so a handler must not call Push, Frames or another method that
          // takes the lock, or the worker would block on itself.
          if (handler_) replies.push_back(handler_(frame));
          frames_.push_back(std::move(frame));
        }
        changed_.notify_all();
      }
      for (const Bytes& reply : replies)
        if (!reply.empty()) Push(reply);
    }
  }
}

}  // namespace fakeserver
