#pragma once
// DataTypeMsgProcessPlugin (property 0): carries typed messages.
//
// Sending, from a message body:
//   1. [uint32 send counter of the session, first packet 1][body]
//   2. with a sending compressor: all of step 1 compressed (isCompress 1, the compressor's type)
//   3. with encryption on: [int32 key index][RC4 of step 2] (isEncryption 1)
// The counter is taken before compression, so a packet dropped by a failing step still uses its number.
// Receiving reverses the steps by the header's flags, skips the counter (it is not checked) and hands
// the body to the host. A decompression error is thrown to the caller, whose receive loop drops that
// packet and goes on with the next.

#include "peernet/net_msg_process_plugin.h"

namespace peernet {

class DataTypeMsgProcessPlugin : public NetMsgProcessPluginBase {
 public:
  void OnInit() override {}
  void Release() override {}
  std::uint8_t GetNetProperty() const override { return 0; }

  // None when compression or encryption failed (logged on NetDebug::LogError).
  std::optional<std::vector<std::uint8_t>> SendProcess(const SessionPtr& session, std::uint8_t msgProperty,
                                                       std::span<const std::uint8_t> datas) override;
  void ReceveProcess(MsgPackest& packest) override;

  // The receive steps without the hand-over: true with `packest.contents` holding the body, false when
  // the packet was dropped (logged). Throws what the decompressor or the counter read throws.
  bool Unwrap(MsgPackest& packest) const;

 private:
  const NetConfiguration& Config() const;
};

}  // namespace peernet
