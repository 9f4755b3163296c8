#pragma once
// A transport that keeps what the codec sends and lets a test feed received chunks, for codec tests
// without sockets.

#include <string>
#include <vector>

#include "online/socket_base.h"

namespace testing_support {

class CaptureSocket : public online::SocketBase {
 public:
  std::vector<std::string> sent;
  int connects = 0;
  int closes = 0;

  void Send(std::span<const std::uint8_t> bytes) override { sent.emplace_back(bytes.begin(), bytes.end()); }
  void Connect() override {
    ++connects;
    isConnect = true;
  }
  void Close() override {
    ++closes;
    isConnect = false;
    Report(online::NetworkState::ConnectBreak);
  }
  void Update() override {}

  // Hands `chunk` to the byte callback as a receive would.
  void Receive(const std::string& chunk) {
    int offset = 0;
    m_byteCallBack(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(chunk.data()), chunk.size()),
                   offset, static_cast<int>(chunk.size()));
  }
};

}  // namespace testing_support
