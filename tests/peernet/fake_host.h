#pragma once
// A stand-in for the stack that owns the plug-ins: it records what the data plug-in hands over and
// captures the stack's error log lines.

#include <memory>
#include <string>
#include <vector>

#include "peernet/msg_encryption.h"
#include "peernet/net_configuration.h"
#include "peernet/net_debug.h"
#include "peernet/net_msg_process_plugin.h"

namespace peernet_test {

class FakeHost : public peernet::INetworkHost {
 public:
  explicit FakeHost(peernet::NetConfiguration& configuration) : config_(configuration) {}
  const peernet::NetConfiguration& Configuration() const override { return config_; }
  void ReceiveMsgPackest(peernet::MsgPackest packest) override { received.push_back(std::move(packest)); }
  bool Sendbytes(const peernet::SessionPtr& session, std::span<const std::uint8_t> bytes) override {
    if (!session) return false;
    sent.emplace_back(bytes.begin(), bytes.end());
    return true;
  }

  std::vector<peernet::MsgPackest> received;
  std::vector<std::vector<std::uint8_t>> sent;

 private:
  peernet::NetConfiguration& config_;
};

// Captures NetDebug::LogError for the life of the object.
class ErrorLog {
 public:
  ErrorLog() {
    peernet::NetDebug::SetLogError([this](std::string_view t) { lines.emplace_back(t); });
  }
  ~ErrorLog() { peernet::NetDebug::SetLogError(nullptr); }
  ErrorLog(const ErrorLog&) = delete;
  ErrorLog& operator=(const ErrorLog&) = delete;
  std::vector<std::string> lines;
};

// The configuration's cipher with its first key index fixed by the given local second.
inline void FixKeySecond(peernet::NetConfiguration& config, int second) {
  if (auto* rc4 = dynamic_cast<peernet::MsgEncryptionRC4*>(config.GetMsgEncryption()))
    rc4->SetSecondSource([second] { return second; });
}

}  // namespace peernet_test
