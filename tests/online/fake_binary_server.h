#pragma once
// A small loopback server that speaks the binary frames of the game server (u16 length L, u8 id / 100,
// u16 id, body), written apart from the client's codec: it cuts what it receives into frames by the length
// field alone, records them, answers each through a handler the test sets (raw bytes), and pushes bytes on
// demand. One connection at a time; 127.0.0.1 with a port chosen by the system.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fakeserver {

using Bytes = std::vector<std::uint8_t>;

// Bytes from a text of hexadecimal pairs ("00 07 0C ..."; spaces ignored).
Bytes FromHex(const std::string& hex);
std::string ToHex(const Bytes& bytes);

class FakeBinaryServer {
 public:
  using Handler = std::function<Bytes(const Bytes& frame)>;

  FakeBinaryServer();
  ~FakeBinaryServer();
  FakeBinaryServer(const FakeBinaryServer&) = delete;
  FakeBinaryServer& operator=(const FakeBinaryServer&) = delete;

  int Port() const { return port_; }
  void SetHandler(Handler handler);
  // Sends the bytes to the connection now (dropped when none is open).
  void Push(const Bytes& bytes);
  // Every whole frame received so far, in order.
  std::vector<Bytes> Frames() const;
  bool WaitForFrames(std::size_t n, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
  bool WaitForConnection(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
  void CloseConnection();

 private:
  void Run();

  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  mutable std::mutex lock_;  // guards everything below
  std::condition_variable changed_;
  int client_fd_ = -1;
  bool close_requested_ = false;
  Handler handler_;
  Bytes pending_;
  std::vector<Bytes> frames_;
  std::thread thread_;
  bool stop_ = false;
};

}  // namespace fakeserver
