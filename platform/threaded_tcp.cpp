#include "platform/threaded_tcp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "engine/base/log.h"

namespace platform {

// ---- one connection ----

class TcpConnection {
 public:
  TcpConnection(TcpCommon& owner, std::int32_t id) : owner_(owner), id_(id) {}
  ~TcpConnection() {
    reader_.request_stop();
    Close();
    if (reader_.joinable() && reader_.get_id() != std::this_thread::get_id()) reader_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  std::int32_t Id() const { return id_; }
  bool Open() const { return open_.load(); }
  const std::string& Address() const { return address_; }

  // An accepted socket: reads at once.
  void StartAccepted(int fd, std::string address) {
    fd_ = fd;
    address_ = std::move(address);
    Configure();
    open_ = true;
    reader_ = std::jthread([this](std::stop_token stop) {
      owner_.Enqueue({TcpEvent::Type::Connected, id_, {}});
      ReadLoop(stop);
    });
  }

  // A client socket: connects on the reader thread first.
  void StartConnect(std::string host, int port) {
    opening_ = true;
    reader_ = std::jthread([this, host = std::move(host), port](std::stop_token stop) {
      if (!ConnectTo(host, port, stop)) {
        opening_ = false;
        Finish();
        return;
      }
      Configure();
      open_ = true;
      opening_ = false;
      owner_.Enqueue({TcpEvent::Type::Connected, id_, {}});
      ReadLoop(stop);
    });
  }

  bool Opening() const { return opening_.load(); }

  bool Write(std::span<const std::uint8_t> data) {
    std::lock_guard lock(send_lock_);
    if (!open_) return false;
    std::vector<std::uint8_t> frame(4 + data.size());
    const auto n = static_cast<std::uint32_t>(data.size());
    frame[0] = static_cast<std::uint8_t>(n >> 24);
    frame[1] = static_cast<std::uint8_t>(n >> 16);
    frame[2] = static_cast<std::uint8_t>(n >> 8);
    frame[3] = static_cast<std::uint8_t>(n);
    if (!data.empty()) std::memcpy(frame.data() + 4, data.data(), data.size());
    std::size_t sent = 0;
    while (sent < frame.size()) {
      const ssize_t r = ::send(fd_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
      if (r > 0) {
        sent += static_cast<std::size_t>(r);
        continue;
      }
      if (r < 0 && errno == EINTR) continue;
      engine::Debug::LogWarning("TCP send failed on connection " + std::to_string(id_) + ": " + std::strerror(errno));
      Close();
      return false;
    }
    return true;
  }

  // Unblocks the reader; the disconnected event follows from it.
  void Close() {
    const int fd = fd_.load();
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
  }

 private:
  void Configure() {
    const int one = owner_.Settings().NoDelay ? 1 : 0;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    timeval tv{};
    tv.tv_sec = owner_.Settings().SendTimeoutMs / 1000;
    tv.tv_usec = (owner_.Settings().SendTimeoutMs % 1000) * 1000;
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  }

  bool ConnectTo(const std::string& host, int port, const std::stop_token& stop) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list); rc != 0) {
      engine::Debug::LogWarning("TCP connect: cannot resolve " + host + ": " + ::gai_strerror(rc));
      return false;
    }
    bool connected = false;
    for (addrinfo* a = list; a && !connected && !stop.stop_requested(); a = a->ai_next) {
      const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
      if (fd < 0) continue;
      fd_ = fd;
      connected = WaitConnected(fd, a, stop);
      if (!connected) {
        fd_ = -1;
        ::close(fd);
      }
    }
    ::freeaddrinfo(list);
    if (connected) {
      const int flags = ::fcntl(fd_, F_GETFL);
      ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
      address_ = host + ":" + service;
    } else {
      engine::Debug::LogWarning("TCP connect to " + host + ":" + service + " failed");
    }
    return connected;
  }

  bool WaitConnected(int fd, const addrinfo* a, const std::stop_token& stop) {
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) return true;
    if (errno != EINPROGRESS) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(owner_.Settings().ConnectTimeoutMs);
    while (!stop.stop_requested() && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd, POLLOUT, 0};
      const int r = ::poll(&p, 1, 50);
      if (r < 0 && errno != EINTR) return false;
      if (r <= 0) continue;
      int error = 0;
      socklen_t len = sizeof error;
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
      return error == 0;
    }
    return false;
  }

  bool ReadExact(std::uint8_t* out, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
      const ssize_t r = ::recv(fd_, out + got, n - got, 0);
      if (r > 0) {
        got += static_cast<std::size_t>(r);
        continue;
      }
      if (r < 0 && errno == EINTR) continue;
      return false;  // closed, reset or shut down
    }
    return true;
  }

  void ReadLoop(const std::stop_token& stop) {
    std::uint8_t header[4];
    while (!stop.stop_requested() && ReadExact(header, 4)) {
      const std::uint32_t n = (std::uint32_t{header[0]} << 24) | (std::uint32_t{header[1]} << 16) |
                              (std::uint32_t{header[2]} << 8) | std::uint32_t{header[3]};
      if (n > owner_.Settings().MaxMessageSize) {
        engine::Debug::LogWarning("TCP frame of " + std::to_string(n) + " bytes above the limit of " +
                                  std::to_string(owner_.Settings().MaxMessageSize) + ", closing connection " +
                                  std::to_string(id_));
        break;
      }
      std::vector<std::uint8_t> payload(n);
      if (n > 0 && !ReadExact(payload.data(), n)) break;
      owner_.Enqueue({TcpEvent::Type::Data, id_, std::move(payload)});
    }
    {
      std::lock_guard lock(send_lock_);
      open_ = false;
    }
    Close();
    Finish();
  }

  void Finish() {
    owner_.Enqueue({TcpEvent::Type::Disconnected, id_, {}});
    owner_.Finished(id_);
  }

  TcpCommon& owner_;
  const std::int32_t id_;
  std::atomic<int> fd_{-1};
  std::atomic<bool> open_{false};
  std::atomic<bool> opening_{false};
  std::string address_;
  std::mutex send_lock_;  // one frame at a time on the socket; guards the open_ to write step
  std::jthread reader_;
};

// ---- shared ----

TcpCommon::~TcpCommon() { CloseAll(); }

bool TcpCommon::GetNextMessage(TcpEvent& event) {
  Reap();
  std::lock_guard lock(events_lock_);
  if (events_.empty()) return false;
  event = std::move(events_.front());
  events_.pop_front();
  return true;
}

int TcpCommon::ReceiveQueueCount() const {
  std::lock_guard lock(events_lock_);
  return static_cast<int>(events_.size());
}

void TcpCommon::Enqueue(TcpEvent event) {
  std::lock_guard lock(events_lock_);
  events_.push_back(std::move(event));
}

void TcpCommon::AddConnection(std::shared_ptr<TcpConnection> connection) {
  std::lock_guard lock(connections_lock_);
  connections_[connection->Id()] = std::move(connection);
}

void TcpCommon::Finished(std::int32_t connectionId) {
  std::lock_guard lock(connections_lock_);
  if (auto it = connections_.find(connectionId); it != connections_.end()) {
    finished_.push_back(std::move(it->second));
    connections_.erase(it);
  }
}

std::shared_ptr<TcpConnection> TcpCommon::Find(std::int32_t connectionId) const {
  std::lock_guard lock(connections_lock_);
  auto it = connections_.find(connectionId);
  return it == connections_.end() ? nullptr : it->second;
}

int TcpCommon::ConnectionCount() const {
  std::lock_guard lock(connections_lock_);
  return static_cast<int>(connections_.size());
}

bool TcpCommon::Send(std::int32_t connectionId, std::span<const std::uint8_t> data) {
  if (data.size() > settings_.MaxMessageSize) {
    engine::Debug::LogError("TCP send of " + std::to_string(data.size()) + " bytes above the limit of " +
                            std::to_string(settings_.MaxMessageSize) + " refused");
    return false;
  }
  auto connection = Find(connectionId);
  if (!connection || !connection->Open()) return false;
  return connection->Write(data);
}

bool TcpCommon::Disconnect(std::int32_t connectionId) {
  auto connection = Find(connectionId);
  if (!connection) return false;
  connection->Close();
  return true;
}

void TcpCommon::Reap() {
  std::vector<std::shared_ptr<TcpConnection>> done;
  {
    std::lock_guard lock(connections_lock_);
    done.swap(finished_);
  }
  // Destroying joins each reader, which has already ended or is about to.
}

void TcpCommon::CloseAll() {
  std::vector<std::shared_ptr<TcpConnection>> all;
  {
    std::lock_guard lock(connections_lock_);
    for (auto& [id, connection] : connections_) all.push_back(std::move(connection));
    connections_.clear();
    for (auto& connection : finished_) all.push_back(std::move(connection));
    finished_.clear();
  }
  for (auto& connection : all) connection->Close();
  all.clear();  // joins every reader
}

// ---- server ----

namespace {

std::string PeerText(const sockaddr_storage& address, socklen_t length) {
  char host[NI_MAXHOST] = {};
  char service[NI_MAXSERV] = {};
  if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return {};
  return std::string(host) + ":" + service;
}

int OpenListener(int port, std::string_view bindAddress) {
  sockaddr_storage address{};
  socklen_t length = 0;
  int family = AF_INET6;
  const std::string bind(bindAddress);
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
  int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 && family == AF_INET6 && bind.empty()) {
    // No IPv6 on this host: every IPv4 address instead.
    family = AF_INET;
    address = {};
    v4->sin_family = AF_INET;
    v4->sin_addr.s_addr = htonl(INADDR_ANY);
    v4->sin_port = htons(static_cast<std::uint16_t>(port));
    length = sizeof(sockaddr_in);
    fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  }
  if (fd < 0) return -1;
  const int one = 1;
  const int zero = 0;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    engine::Debug::LogError("TCP listen on port " + std::to_string(port) + " failed: " + std::strerror(errno));
    ::close(fd);
    return -1;
  }
  return fd;
}

int BoundPort(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
}

}  // namespace

bool ThreadedTcpServer::Start(int port, std::string_view bindAddress) {
  std::lock_guard lock(start_lock_);
  if (listenFd_ >= 0) {
    engine::Debug::LogWarning("TCP server already listening on port " + std::to_string(localPort_.load()));
    return false;
  }
  const int fd = OpenListener(port, bindAddress);
  if (fd < 0) return false;
  localPort_ = BoundPort(fd);
  listenFd_ = fd;
  listener_ = std::jthread([this](std::stop_token stop) { AcceptLoop(stop); });
  return true;
}

void ThreadedTcpServer::AcceptLoop(std::stop_token stop) {
  const int fd = listenFd_.load();
  while (!stop.stop_requested()) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int client = ::accept4(fd, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
    Reap();
    if (client < 0) {
      if (stop.stop_requested()) break;
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // out of descriptors: let some close
        continue;
      }
      break;  // the listener was shut down
    }
    auto connection = std::make_shared<TcpConnection>(*this, NextConnectionId());
    AddConnection(connection);
    connection->StartAccepted(client, PeerText(address, length));
  }
}

void ThreadedTcpServer::Stop() {
  std::lock_guard lock(start_lock_);
  const int fd = listenFd_.exchange(-1);
  if (fd >= 0) {
    listener_.request_stop();
    ::shutdown(fd, SHUT_RDWR);
    if (listener_.joinable()) listener_.join();
    listener_ = {};
    ::close(fd);
  }
  localPort_ = 0;
  CloseAll();
}

std::string ThreadedTcpServer::GetClientAddress(std::int32_t connectionId) const {
  auto connection = Find(connectionId);
  return connection ? connection->Address() : std::string();
}

// ---- client ----

bool ThreadedTcpClient::Connect(std::string_view host, int port) {
  std::lock_guard lock(connect_lock_);
  if (Connected()) return false;
  Reap();
  const std::int32_t id = NextConnectionId();
  auto connection = std::make_shared<TcpConnection>(*this, id);
  AddConnection(connection);
  current_ = id;
  connection->StartConnect(std::string(host), port);
  return true;
}

bool ThreadedTcpClient::Connected() const { return ConnectionCount() > 0; }

void ThreadedTcpClient::Disconnect() {
  std::lock_guard lock(connect_lock_);
  CloseAll();
}

}  // namespace platform
