/*
 * Echoes length-prefixed frames over loopback TCP and measures how many round trips finish in a
 * set time. BareEchoServer serves from its own thread from construction to destruction, while
 * LoadDriver connects to whatever port it is given, so the same load can be put on another server.
 * Handshake, where one is wanted, comes before Run: both read the same sockets and share each
 * client's half-read frame state. Run splits the clients among worker threads, steers them through
 * one atomic phase and adds up their separate counts after joining them.
 */
#pragma once
// The load run's two halves written on bare sockets: a plain echo server (one epoll thread, every whole
// frame written back with one write of its own, as a careful hand-written server would) and the load
// driver that plays the clients against it or against the peer server.
//
// Frames are a 4-byte big-endian length and the payload, as on the peer stack's wire. The driver keeps
// `window` frames in flight per client: each reply sends the next one, so the load never runs down.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace load_bench {

using Clock = std::chrono::steady_clock;

// Serves both the echo's non-blocking sockets, where a full send buffer is waited out with poll,
// and the driver's blocking ones, where send itself waits. MSG_NOSIGNAL makes a write to a closed
// peer return an error instead of raising a SIGPIPE that would end the process.
inline bool WriteWhole(int fd, const std::uint8_t* data, std::size_t n) {
  while (n > 0) {
    const ssize_t r = ::send(fd, data, n, MSG_NOSIGNAL);
    if (r > 0) {
      data += r;
      n -= static_cast<std::size_t>(r);
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
      continue;
    }
    return false;
  }
  return true;
}

// Needs four readable bytes at p. The high bytes are widened before the shift, as 128 or more
// shifted by 24 in an int would reach the sign bit. Bytes 0, 0, 1, 2 give 258.
inline std::uint32_t Length(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// ---- the plain echo ----

class BareEchoServer {
 public:
  BareEchoServer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_, SOMAXCONN);
    // The bind left the port at 0, so the kernel chose a free one, which is read back here.
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = listen_;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, listen_, &e);
    thread_ = std::jthread([this](std::stop_token stop) { Loop(stop); });
  }
  ~BareEchoServer() {
    // The loop has to end before the descriptors it uses are closed; its 10 ms wait lets an idle
    // thread notice the stop request.
    thread_.request_stop();
    thread_.join();
    for (auto& c : rest_)
      if (c.open) ::close(c.fd);
    ::close(epoll_);
    ::close(listen_);
  }
  int Port() const { return port_; }

 private:
  struct Conn {
    int fd = -1;
    bool open = false;
    std::vector<std::uint8_t> rest;
  };

  void Loop(const std::stop_token& stop) {
    // Room for one 64 KiB read behind an unfinished frame of at most 4 + 65536 bytes, so payloads
    // sent to this server must not exceed 65536 bytes.
    std::vector<std::uint8_t> buffer(64 * 1024 + 4 + 65536);
    epoll_event events[128];
    while (!stop.stop_requested()) {
      const int n = ::epoll_wait(epoll_, events, 128, 10);
      for (int i = 0; i < n; ++i) {
        const int fd = events[i].data.fd;
        if (fd == listen_) {
          for (int c; (c = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
            const int one = 1;
            ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            // Descriptors index the table directly. The kernel reuses their numbers, so each
            // accept stores a fresh Conn and no leftover bytes of an earlier connection reach the
            // new one.
            if (static_cast<std::size_t>(c) >= rest_.size()) rest_.resize(static_cast<std::size_t>(c) + 1);
            rest_[static_cast<std::size_t>(c)] = Conn{c, true, {}};
            epoll_event e{};
            e.events = EPOLLIN;
            e.data.fd = c;
            ::epoll_ctl(epoll_, EPOLL_CTL_ADD, c, &e);
          }
          continue;
        }
        // Looked up for each event, since an accept earlier in the batch may have resized the
        // table and moved its entries.
        Conn& conn = rest_[static_cast<std::size_t>(fd)];
        std::size_t have = conn.rest.size();
        std::memcpy(buffer.data(), conn.rest.data(), have);
        conn.rest.clear();
        const ssize_t r = ::recv(fd, buffer.data() + have, 64 * 1024, 0);
        if (r == 0 || (r < 0 && errno != EAGAIN && errno != EINTR)) {
          ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
          ::close(fd);
          conn.open = false;
          continue;
        }
        if (r > 0) have += static_cast<std::size_t>(r);
        std::size_t at = 0;
        // The first test keeps the unsigned subtraction in the second from wrapping. With 10 bytes
        // held and payloads of 2, the first frame takes 6; the 4 left are a header without its
        // payload and go to conn.rest for the next read.
        while (have - at >= 4 && have - at - 4 >= Length(buffer.data() + at)) {
          const std::size_t frame = 4 + Length(buffer.data() + at);
          WriteWhole(fd, buffer.data() + at, frame);  // one write per frame
          at += frame;
        }
        conn.rest.assign(buffer.begin() + static_cast<std::ptrdiff_t>(at), buffer.begin() + static_cast<std::ptrdiff_t>(have));
      }
    }
  }

  int listen_ = -1;
  int epoll_ = -1;
  int port_ = 0;
  std::vector<Conn> rest_;  // by descriptor
  std::jthread thread_;
};

// ---- the clients ----

struct DriverResult {
  double seconds = 0;
  std::int64_t roundTrips = 0;
  std::vector<std::int64_t> latencyNs;  // window 1 only
  double Rate() const { return seconds > 0 ? static_cast<double>(roundTrips) / seconds : 0; }
};

class LoadDriver {
 public:
  // No more threads than clients, so that none is idle, and at least one: 8 threads asked for 3
  // clients become 3.
  LoadDriver(int port, int clients, int threads) : threads_(std::max(1, std::min(threads, clients))) {
    for (int i = 0; i < clients; ++i) {
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<std::uint16_t>(port));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        ok_ = false;
        continue;
      }
      const int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      clients_.push_back(Client{fd});
    }
  }
  ~LoadDriver() {
    for (auto& c : clients_) ::close(c.fd);
  }
  bool Ok() const { return ok_; }

  // Sends `frame` once per client and waits until each has its one answer; `pump` runs meanwhile.
  bool Handshake(const std::vector<std::uint8_t>& frame, const std::function<void()>& pump) {
    for (auto& c : clients_)
      if (!WriteWhole(c.fd, frame.data(), frame.size())) return false;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    std::vector<std::uint8_t> buffer(1 << 16);
    std::size_t done = 0;
    // Clients are waited for in turn under one shared deadline; answers to later ones sit in their
    // socket buffers meanwhile. With a pump the poll does not wait, so the server's steps follow
    // one another without delay.
    for (auto& c : clients_) {
      while (c.answers < 1 && Clock::now() < deadline) {
        if (pump) pump();
        pollfd p{c.fd, POLLIN, 0};
        if (::poll(&p, 1, pump ? 0 : 5) <= 0) continue;
        const ssize_t r = ::recv(c.fd, buffer.data(), buffer.size(), 0);
        if (r <= 0) return false;
        c.answers += Cut(c, buffer.data(), static_cast<std::size_t>(r));
      }
      if (c.answers >= 1) ++done;
      c.answers = 0;
    }
    return done == clients_.size();
  }

  // Keeps `window` copies of `frame` in flight per client for `warmup`, then counts the round trips
  // completed in `measure`. `pump` runs over and over on a thread of its own meanwhile (the peer
  // server's frame loop), so that the phases keep their times however long one of its passes takes.
  DriverResult Run(const std::vector<std::uint8_t>& frame, int window, Clock::duration warmup, Clock::duration measure,
                   const std::function<void()>& pump) {
    std::vector<std::uint8_t> copies;
    for (int i = 0; i < window; ++i) copies.insert(copies.end(), frame.begin(), frame.end());
    std::atomic<int> phase{0};  // 0 warm-up, 1 measuring, 2 done
    // Sized before the workers start, because each holds a reference to its own element; a later
    // resize would leave those dangling.
    std::vector<std::int64_t> counts(static_cast<std::size_t>(threads_));
    std::vector<std::vector<std::int64_t>> latencies(static_cast<std::size_t>(threads_));
    std::vector<std::jthread> workers;
    for (int t = 0; t < threads_; ++t)
      workers.emplace_back([&, t] { Work(t, frame, copies, window, phase, counts[t], latencies[t]); });
    std::jthread server;
    if (pump)
      server = std::jthread([&pump](std::stop_token stop) {
        while (!stop.stop_requested()) pump();
      });
    const auto start = Clock::now();
    auto waitUntil = [](Clock::time_point until) {
      while (Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    waitUntil(start + warmup);
    const auto t0 = Clock::now();
    phase = 1;
    waitUntil(t0 + measure);
    phase = 2;
    const auto t1 = Clock::now();
    // Clearing joins the workers, after which their plain counters can be read. The pump is
    // stopped second, so a worker still blocked in a send has a server draining its socket.
    workers.clear();
    server = {};
    DriverResult r;
    r.seconds = std::chrono::duration<double>(t1 - t0).count();
    for (auto n : counts) r.roundTrips += n;
    for (auto& l : latencies) r.latencyNs.insert(r.latencyNs.end(), l.begin(), l.end());
    return r;
  }

 private:
  struct Client {
    int fd = -1;
    std::uint8_t header[4] = {};
    std::size_t headerHave = 0;
    std::size_t payloadLeft = 0;
    std::int64_t answers = 0;
    Clock::time_point sentAt{};
  };

  // Counts the whole frames among `n` received bytes, keeping the state of an unfinished one.
  static int Cut(Client& c, const std::uint8_t* p, std::size_t n) {
    // A frame may be split anywhere. For a payload of 3 arriving as 2 and then 5 bytes, the first
    // call stores half the header and returns 0; the second completes it, consumes the payload and
    // returns 1.
    int frames = 0;
    while (n > 0) {
      if (c.payloadLeft > 0) {
        const std::size_t take = std::min(n, c.payloadLeft);
        c.payloadLeft -= take;
        p += take;
        n -= take;
        if (c.payloadLeft == 0) ++frames;
        continue;
      }
      const std::size_t take = std::min(n, 4 - c.headerHave);
      std::memcpy(c.header + c.headerHave, p, take);
      c.headerHave += take;
      p += take;
      n -= take;
      if (c.headerHave == 4) {
        c.headerHave = 0;
        c.payloadLeft = Length(c.header);
        // An empty payload never enters the branch above, so its frame is counted as soon as the
        // header is complete.
        if (c.payloadLeft == 0) ++frames;
      }
    }
    return frames;
  }

  void Work(int t, const std::vector<std::uint8_t>& frame, const std::vector<std::uint8_t>& copies, int window,
            std::atomic<int>& phase, std::int64_t& count, std::vector<std::int64_t>& latency) {
    const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
    std::vector<Client*> mine;
    // Clients are dealt out by stride: with 3 threads and 8 clients, thread 0 takes 0, 3 and 6.
    // Each client belongs to one worker, so its state needs no lock, and clients_ must not grow
    // while epoll holds these pointers.
    for (std::size_t i = static_cast<std::size_t>(t); i < clients_.size(); i += static_cast<std::size_t>(threads_)) {
      Client& c = clients_[i];
      epoll_event e{};
      e.events = EPOLLIN;
      e.data.ptr = &c;
      ::epoll_ctl(epoll, EPOLL_CTL_ADD, c.fd, &e);
      c.sentAt = Clock::now();
      WriteWhole(c.fd, copies.data(), copies.size());
      mine.push_back(&c);
    }
    std::vector<std::uint8_t> buffer(1 << 16);
    epoll_event events[128];
    while (phase.load(std::memory_order_relaxed) < 2) {
      const int n = ::epoll_wait(epoll, events, 128, 10);
      // Read once after the wait, so the whole batch is judged by one phase. Answers to frames
      // sent during warm-up count if they are read while measuring.
      const int now = phase.load(std::memory_order_relaxed);
      for (int i = 0; i < n; ++i) {
        Client& c = *static_cast<Client*>(events[i].data.ptr);
        const ssize_t r = ::recv(c.fd, buffer.data(), buffer.size(), 0);
        if (r <= 0) continue;
        const int got = Cut(c, buffer.data(), static_cast<std::size_t>(r));
        if (got == 0) continue;
        const auto at = Clock::now();
        if (now == 1) {
          count += got;
          // sentAt holds only the latest send, which matches an answer to its request only when a
          // single frame is in flight.
          if (window == 1) latency.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(at - c.sentAt).count());
        }
        if (now == 2) continue;
        // As many new frames as answers came, in one write.
        c.sentAt = at;
        // copies holds exactly window frames, so the cap keeps the write inside it; 2 answers with
        // a window of 4 send the first two copies.
        WriteWhole(c.fd, copies.data(), frame.size() * static_cast<std::size_t>(std::min(got, window)));
      }
    }
    ::close(epoll);
  }

  const int threads_;
  bool ok_ = true;
  std::vector<Client> clients_;
};

}  // namespace load_bench
