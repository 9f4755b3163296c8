/*
 * Lets a test play one end of a connection by hand. The constructor connects, SendFrame or SendRaw
 * writes, and ReadFrame gives back one payload, while the static helpers build and take apart the
 * big-endian fields inside it. Reads wait in poll for short slices before calling recv, so a
 * silent server costs a time-out and not a hang.
 */
#pragma once
// A peer written from the wire format alone: a blocking loopback TCP socket that sends and reads
// 4-byte big-endian length frames and builds plain packets and message bodies byte by byte.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace peernet_test {

// Owns its socket: the destructor closes it, and copying is forbidden so that it isn't closed
// twice.
class RawPeer {
 public:
  // `from`: the loopback source address to connect from ("127.0.0.2"); the system's choice when null.
  explicit RawPeer(int port, const char* from = nullptr) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (from != nullptr) {
      sockaddr_in local{};
      local.sin_family = AF_INET;
      ::inet_pton(AF_INET, from, &local.sin_addr);
      // The local port stays 0, so the system picks one. When bind fails, connected_ remains false
      // and the destructor still closes the socket.
      if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed connect doesn't throw; callers have to ask Connected().
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~RawPeer() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  bool Connected() const { return connected_; }

  bool SendRaw(const std::vector<std::uint8_t>& bytes) {
    // MSG_NOSIGNAL turns writing to a closed connection into an error instead of a signal that
    // would end the test program. A partial send also returns false.
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  bool SendFrame(const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> frame;
    // The length counts the payload alone: 5 bytes of payload go out as 00 00 00 05 and 9 bytes in
    // total.
    PutU32(frame, static_cast<std::uint32_t>(payload.size()));
    frame.insert(frame.end(), payload.begin(), payload.end());
    return SendRaw(frame);
  }

  // The next frame's payload; none on time-out or when the server closed the connection.
  std::optional<std::vector<std::uint8_t>> ReadFrame(int timeoutMs = 3000) {
    std::uint8_t h[4];
    // Header and payload each get the full time-out, so a call can last about twice timeoutMs.
    if (!ReadExact(h, 4, timeoutMs)) return std::nullopt;
    const std::uint32_t n = (std::uint32_t{h[0]} << 24) | (std::uint32_t{h[1]} << 16) | (std::uint32_t{h[2]} << 8) | h[3];
    std::vector<std::uint8_t> payload(n);
    // A frame of length 0 returns an empty payload, which differs from no frame at all.
    if (n && !ReadExact(payload.data(), n, timeoutMs)) return std::nullopt;
    return payload;
  }

  // True when the server closed the connection within the time.
  bool ClosedByPeer(int timeoutMs = 3000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::uint8_t b[256];
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t r = ::recv(fd_, b, sizeof b, 0);
      // Both an orderly close (0) and an error such as a reset (-1) count as closed. Data arriving
      // before that is read and thrown away.
      if (r <= 0) return true;
    }
    return false;
  }

  // A plain data packet: header 00 00 00 00 00, counter, then the body.
  static std::vector<std::uint8_t> DataPacket(std::uint32_t counter, const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> p{0, 0, 0, 0, 0};
    PutU32(p, counter);
    p.insert(p.end(), body.begin(), body.end());
    return p;
  }
  static void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // The highest byte goes first: 258 becomes 00 00 01 02.
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
  }
  static void PutString(std::vector<std::uint8_t>& out, const std::string& s) {
    PutU32(out, static_cast<std::uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
  }
  static std::uint32_t GetU32(const std::vector<std::uint8_t>& in, std::size_t at) {
    // The caller must make sure that four bytes exist from `at`, since operator[] doesn't check.
    return (std::uint32_t{in[at]} << 24) | (std::uint32_t{in[at + 1]} << 16) | (std::uint32_t{in[at + 2]} << 8) | in[at + 3];
  }
  static std::string GetString(const std::vector<std::uint8_t>& in, std::size_t& at) {
    const std::uint32_t n = GetU32(in, at);
    at += 4;
    std::string s(in.begin() + static_cast<std::ptrdiff_t>(at), in.begin() + static_cast<std::ptrdiff_t>(at + n));
    // `at` ends just past the text, so fields can be read one after another: a 3-letter string at
    // 0 leaves it at 7.
    at += n;
    return s;
  }

 private:
  bool ReadExact(std::uint8_t* out, std::size_t n, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t got = 0;
    while (got < n) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t r = ::recv(fd_, out + got, n - got, 0);
      if (r <= 0) return false;
      // TCP may deliver a frame in pieces, so the count grows until all n bytes are there.
      got += static_cast<std::size_t>(r);
    }
    return true;
  }

  // -1 means no socket, which the destructor then leaves alone.
  int fd_ = -1;
  bool connected_ = false;
};

}  // namespace peernet_test
