#include "peernet/simple_tcp.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>

#include "peernet/net_debug.h"

namespace peernet::tcp {

// ---- helpers ----

std::array<std::uint8_t, 4> Utils::IntToBytesBigEndian(std::int32_t value) {
  std::array<std::uint8_t, 4> b{};
  IntToBytesBigEndianNonAlloc(value, b);
  return b;
}

void Utils::IntToBytesBigEndianNonAlloc(std::int32_t value, std::span<std::uint8_t> bytes) {
  const auto v = static_cast<std::uint32_t>(value);
  bytes[0] = static_cast<std::uint8_t>(v >> 24);
  bytes[1] = static_cast<std::uint8_t>(v >> 16);
  bytes[2] = static_cast<std::uint8_t>(v >> 8);
  bytes[3] = static_cast<std::uint8_t>(v);
}

std::int32_t Utils::BytesToIntBigEndian(std::span<const std::uint8_t> bytes) {
  return static_cast<std::int32_t>((std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                                   (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]});
}

void DynamicBuffer::Remove(std::size_t size) {
  if (size >= Length()) {
    Clear();
    return;
  }
  start_ += size;
  if (start_ > data_.size() / 2) {  // compact once the dead part outgrows the live one
    data_.erase(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
}

FrameReader::Result FrameReader::ReadData(std::vector<std::uint8_t>& payload) {
  if (buffer_.Length() < 4) return Result::NeedMore;
  const auto view = buffer_.View();
  const std::int32_t length = Utils::BytesToIntBigEndian(view);
  if (length < 0 || length > maxPacketLength_) {
    NetDebug::Log("Buffer异常保护：" + std::to_string(length));
    buffer_.Clear();
    return Result::BadLength;
  }
  const auto total = static_cast<std::size_t>(length) + 4;
  if (view.size() < total) return Result::NeedMore;
  payload.assign(view.begin() + 4, view.begin() + static_cast<std::ptrdiff_t>(total));
  buffer_.Remove(total);
  return Result::Frame;
}

// ---- one connection ----

class TCPSession {
 public:
  TCPSession(Common& owner, int id, Server* server) : owner_(owner), id_(id), server_(server), reader_(owner.MaxPacketLength) {}
  ~TCPSession() {
    reader_thread_.request_stop();
    send_thread_.request_stop();
    Shutdown();
    wake_.notify_all();
    if (reader_thread_.joinable() && reader_thread_.get_id() != std::this_thread::get_id()) reader_thread_.join();
    if (send_thread_.joinable() && send_thread_.get_id() != std::this_thread::get_id()) send_thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  TCPSession(const TCPSession&) = delete;
  TCPSession& operator=(const TCPSession&) = delete;

  bool Connected() const {
    std::lock_guard lock(state_lock_);
    return connected_;
  }
  const std::string& Address() const { return address_; }

  void StartAccepted(int fd, std::string address) {
    fd_ = fd;
    address_ = std::move(address);
    Configure();
    {
      std::lock_guard lock(state_lock_);
      connected_ = true;
    }
    owner_.Enqueue({id_, EventType::Connected, {}, DisconnectReason::None});
    StartThreads();
  }

  void StartConnect(std::string ip, int port) {
    reader_thread_ = std::jthread([this, ip = std::move(ip), port](std::stop_token stop) {
      if (!ConnectTo(ip, port) || stop.stop_requested()) {
        Report(DisconnectReason::ConnectionFailed);
        return;
      }
      Configure();
      {
        std::lock_guard lock(state_lock_);
        connected_ = true;
      }
      owner_.Enqueue({id_, EventType::Connected, {}, DisconnectReason::None});
      send_thread_ = std::jthread([this](std::stop_token s) { SendLoop(s); });
      ReadLoop(stop);
    });
  }

  bool Queue(std::span<const std::uint8_t> data) {
    if (!Connected()) return false;
    sendQueue_.Enqueue(std::vector<std::uint8_t>(data.begin(), data.end()));
    {
      std::lock_guard lock(wake_lock_);
      sendPending_ = true;
    }
    wake_.notify_one();
    return true;
  }

  // The first cause wins: one Disconnected per session.
  void Disconnect(DisconnectReason reason) {
    {
      std::lock_guard lock(state_lock_);
      if (!connected_) return;
      connected_ = false;
    }
    Shutdown();
    { std::lock_guard lock(wake_lock_); }  // the sender is either waiting or will see the flag
    wake_.notify_all();
    Report(reason);
  }

 private:
  void StartThreads() {
    reader_thread_ = std::jthread([this](std::stop_token stop) { ReadLoop(stop); });
    send_thread_ = std::jthread([this](std::stop_token stop) { SendLoop(stop); });
  }

  void Report(DisconnectReason reason) {
    {
      std::lock_guard lock(state_lock_);
      if (reported_) return;
      reported_ = true;
    }
    owner_.Enqueue({id_, EventType::Disconnected, {}, reason});
    if (server_) server_->Finished(id_);
  }

  void Shutdown() {
    const int fd = fd_.load();
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
  }

  void Configure() {
    const int one = owner_.NoDelay ? 1 : 0;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    timeval tv{owner_.SendTimeout / 1000, (owner_.SendTimeout % 1000) * 1000};
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  }

  bool ConnectTo(const std::string& ip, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(ip.c_str(), std::to_string(port).c_str(), &hints, &list) != 0) return false;
    bool ok = false;
    for (addrinfo* a = list; a && !ok; a = a->ai_next) {
      const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
      if (fd < 0) continue;
      fd_ = fd;
      ok = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
      if (!ok) {
        fd_ = -1;
        ::close(fd);
      }
    }
    ::freeaddrinfo(list);
    return ok;
  }

  void ReadLoop(const std::stop_token& stop) {
    std::vector<std::uint8_t> chunk(1 << 20);
    std::vector<std::uint8_t> payload;
    while (!stop.stop_requested()) {
      const ssize_t n = ::recv(fd_, chunk.data(), chunk.size(), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      reader_.Append(std::span(chunk.data(), static_cast<std::size_t>(n)));
      for (;;) {
        const auto r = reader_.ReadData(payload);
        if (r == FrameReader::Result::Frame) {
          owner_.Enqueue({id_, EventType::Data, std::move(payload), DisconnectReason::None});
          payload = {};
          continue;
        }
        if (r == FrameReader::Result::BadLength) {
          Disconnect(DisconnectReason::ConnectionFailed);
          return;
        }
        break;
      }
    }
    Disconnect(DisconnectReason::ConnectionFailed);
  }

  void SendLoop(const std::stop_token& stop) {
    std::vector<std::vector<std::uint8_t>> batch;
    std::vector<std::uint8_t> out;
    while (!stop.stop_requested() && Connected()) {
      {
        std::lock_guard lock(wake_lock_);
        sendPending_ = false;
      }
      if (sendQueue_.TryDequeueNum(batch, Common::kBatch)) {
        out.clear();
        for (const auto& m : batch) {
          const auto len = Utils::IntToBytesBigEndian(static_cast<std::int32_t>(m.size()));
          out.insert(out.end(), len.begin(), len.end());
          out.insert(out.end(), m.begin(), m.end());
        }
        ++batches_;
        if (!WriteAll(out)) break;
        continue;
      }
      std::unique_lock lock(wake_lock_);
      wake_.wait(lock, stop, [&] { return sendPending_ || !ConnectedUnlocked(); });
    }
    Disconnect(DisconnectReason::ConnectionFailed);
  }

  bool ConnectedUnlocked() const {
    std::lock_guard lock(state_lock_);
    return connected_;
  }

  bool WriteAll(std::span<const std::uint8_t> bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t r = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (r > 0) {
        sent += static_cast<std::size_t>(r);
        continue;
      }
      if (r < 0 && errno == EINTR) continue;
      NetDebug::LogError(std::string("Send: stream.Write exception: ") + std::strerror(errno));
      return false;
    }
    return true;
  }

 public:
  std::atomic<int> batches_{0};  // socket writes made (tests)

 private:
  Common& owner_;
  const int id_;
  Server* server_;  // null on the client
  std::atomic<int> fd_{-1};
  std::string address_;
  FrameReader reader_;
  mutable std::mutex state_lock_;  // guards connected_ and reported_
  bool connected_ = false;
  bool reported_ = false;
  tcp::SafeQueue<std::vector<std::uint8_t>> sendQueue_;
  std::mutex wake_lock_;  // guards sendPending_
  std::condition_variable_any wake_;
  bool sendPending_ = false;
  std::jthread reader_thread_;
  std::jthread send_thread_;
};

// ---- client ----

bool Client::Connected() const {
  std::lock_guard lock(session_lock_);
  return session_ && session_->Connected();
}

void Client::Connect(const std::string& ip, int port) {
  std::lock_guard lock(session_lock_);
  if (session_ && session_->Connected()) return;
  session_.reset();  // joins the old connection's threads
  receiveQueue_.Clear();
  session_ = std::make_shared<TCPSession>(*this, 0, nullptr);
  session_->StartConnect(ip, port);
}

bool Client::Send(std::span<const std::uint8_t> data) {
  std::lock_guard lock(session_lock_);
  return session_ && session_->Queue(data);
}

void Client::Disconnect() {
  std::shared_ptr<TCPSession> session;
  {
    std::lock_guard lock(session_lock_);
    session = std::move(session_);
  }
  if (session) session->Disconnect(DisconnectReason::DisconnectPeerCalled);
}

// ---- server ----

int Server::NextConnectionId() {
  const int id = ++counter_;
  if (id == INT_MAX) throw std::overflow_error("connection id limit reached: " + std::to_string(id));
  return id;
}

bool Server::Start(int port, const std::string& bindAddress) {
  if (Active()) return false;
  receiveQueue_.Clear();
  NetDebug::Log("Server: Start port=" + std::to_string(port));
  sockaddr_in6 a6{};
  a6.sin6_family = AF_INET6;
  a6.sin6_port = htons(static_cast<std::uint16_t>(port));
  a6.sin6_addr = in6addr_any;
  sockaddr_in a4{};
  a4.sin_family = AF_INET;
  a4.sin_port = htons(static_cast<std::uint16_t>(port));
  a4.sin_addr.s_addr = htonl(INADDR_ANY);
  bool v4 = false;
  if (!bindAddress.empty()) {
    if (::inet_pton(AF_INET, bindAddress.c_str(), &a4.sin_addr) == 1) v4 = true;
    else if (::inet_pton(AF_INET6, bindAddress.c_str(), &a6.sin6_addr) != 1) return false;
  }
  int fd = ::socket(v4 ? AF_INET : AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 && !v4 && bindAddress.empty()) {
    v4 = true;
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  }
  if (fd < 0) return false;
  const int one = 1, zero = 0;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (!v4) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
  const bool bound = v4 ? ::bind(fd, reinterpret_cast<sockaddr*>(&a4), sizeof a4) == 0
                        : ::bind(fd, reinterpret_cast<sockaddr*>(&a6), sizeof a6) == 0;
  if (!bound || ::listen(fd, SOMAXCONN) != 0) {
    NetDebug::LogError("Server Exception: " + std::string(std::strerror(errno)));
    ::close(fd);
    return false;
  }
  sockaddr_storage local{};
  socklen_t len = sizeof local;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len);
  localPort_ = ntohs(local.ss_family == AF_INET ? reinterpret_cast<sockaddr_in*>(&local)->sin_port
                                                : reinterpret_cast<sockaddr_in6*>(&local)->sin6_port);
  listenFd_ = fd;
  NetDebug::Log("Server: listening port=" + std::to_string(localPort_.load()));
  listenerThread_ = std::jthread([this, fd](std::stop_token stop) {
    while (!stop.stop_requested()) {
      sockaddr_storage from{};
      socklen_t fromLen = sizeof from;
      const int client = ::accept4(fd, reinterpret_cast<sockaddr*>(&from), &fromLen, SOCK_CLOEXEC);
      {
        std::vector<std::shared_ptr<TCPSession>> done;
        std::lock_guard lock(clients_lock_);
        done.swap(finished_);
      }  // ended sessions are joined here, off the lock's path for their own threads
      if (client < 0) {
        if (stop.stop_requested() || errno == EINVAL || errno == EBADF) break;
        continue;
      }
      char host[NI_MAXHOST] = {};
      ::getnameinfo(reinterpret_cast<sockaddr*>(&from), fromLen, host, sizeof host, nullptr, 0, NI_NUMERICHOST);
      int id = 0;
      try {
        id = NextConnectionId();
      } catch (const std::exception& e) {
        NetDebug::LogError(std::string("Server Exception: ") + e.what());
        ::close(client);
        continue;
      }
      auto session = std::make_shared<TCPSession>(*this, id, this);
      {
        std::lock_guard lock(clients_lock_);
        clients_[id] = session;
      }
      session->StartAccepted(client, host);
    }
    NetDebug::Log("Server Thread stopped. That's okay. ");
  });
  return true;
}

void Server::Finished(int connectionId) {
  std::lock_guard lock(clients_lock_);
  if (auto it = clients_.find(connectionId); it != clients_.end()) {
    finished_.push_back(std::move(it->second));
    clients_.erase(it);
  }
}

std::shared_ptr<TCPSession> Server::Find(int connectionId) const {
  std::lock_guard lock(clients_lock_);
  auto it = clients_.find(connectionId);
  return it == clients_.end() ? nullptr : it->second;
}

bool Server::Send(int connectionId, std::span<const std::uint8_t> data) {
  auto session = Find(connectionId);
  return session && session->Queue(data);
}

bool Server::Disconnect(int connectionId) {
  auto session = Find(connectionId);
  if (!session) return false;
  session->Disconnect(DisconnectReason::DisconnectPeerCalled);
  NetDebug::Log("Server.Disconnect connectionId:" + std::to_string(connectionId));
  return true;
}

std::string Server::GetClientAddress(int connectionId) const {
  auto session = Find(connectionId);
  return session ? session->Address() : std::string();
}

void Server::Stop() {
  const int fd = listenFd_.exchange(-1);
  if (fd < 0) return;
  NetDebug::Log("Server: stopping...");
  listenerThread_.request_stop();
  ::shutdown(fd, SHUT_RDWR);
  if (listenerThread_.joinable()) listenerThread_.join();
  listenerThread_ = {};
  ::close(fd);
  std::vector<std::shared_ptr<TCPSession>> all;
  {
    std::lock_guard lock(clients_lock_);
    for (auto& [id, s] : clients_) all.push_back(s);
  }
  for (auto& s : all) s->Disconnect(DisconnectReason::ConnectionFailed);
  {
    std::lock_guard lock(clients_lock_);
    for (auto& [id, s] : clients_) finished_.push_back(std::move(s));
    clients_.clear();
    for (auto& s : finished_) all.push_back(std::move(s));
    finished_.clear();
  }
  all.clear();  // joins every session's threads
  counter_ = 0;
  localPort_ = 0;
}

}  // namespace peernet::tcp
