// A received payload through the whole receive path of a data packet: header parse, RC4 with the
// session's key, gzip with its output bound, the counter. Errors are the stack's defined ones.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "peernet/data_type_msg_process_plugin.h"
#include "peernet/msg_packest.h"
#include "peernet/net_configuration.h"
#include "peernet/net_debug.h"

namespace {

class Host : public peernet::INetworkHost {
 public:
  explicit Host(peernet::NetConfiguration& c) : config_(c) {}
  const peernet::NetConfiguration& Configuration() const override { return config_; }
  void ReceiveMsgPackest(peernet::MsgPackest) override {}
  bool Sendbytes(const peernet::SessionPtr&, std::span<const std::uint8_t>) override { return true; }

 private:
  peernet::NetConfiguration& config_;
};

struct Stack {
  peernet::NetConfiguration config{nullptr};
  std::shared_ptr<peernet::DataTypeMsgProcessPlugin> plugin = std::make_shared<peernet::DataTypeMsgProcessPlugin>();
  Host host{config};
  Stack() {
    peernet::NetDebug::SetLogError([](std::string_view) {});
    config.SetMsgCompress("gzip").EnableEncryption().AddPlugin(plugin);
    config.Init(host);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Stack stack;
  auto session = std::make_shared<peernet::Session>(1);
  try {
    peernet::MsgPackest packet(peernet::ByteOrder::BigEndian, session, std::span(data, size));
    stack.plugin->ReceveProcess(packet);
  } catch (const std::runtime_error&) {
  } catch (const std::out_of_range&) {
  }
  return 0;
}
