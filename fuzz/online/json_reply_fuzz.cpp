// The JSON codec's reading of replies from untrusted bytes: split, decompressed (a gzip compressor is
// set), verified when the input's first byte turns protection on (against a key the fuzzer cannot sign
// with, so no protected frame may pass unless it is an allowed unsigned one), unescaped, parsed and
// sequence-checked. It must never crash, and with protection on only heartbeats may pass unsigned (an
// empty type is handed on: the front refuses it).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/base/log.h"
#include "online/encryption.h"
#include "online/json_network_service.h"

namespace {

class NullSocket : public online::SocketBase {
 public:
  void Send(std::span<const std::uint8_t>) override {}
  void Connect() override {}
  void Close() override { isConnect = false; }
  void Update() override {}
};

// Any well-formed public key (a 512-bit modulus of 0xC5 bytes and exponent 65537).
const char* kKey =
    "<RSAKeyValue><Modulus>xcXFxcXFxcXFxcXFxcXFxcXFxcXFxcXFxcXFxcXFxcXFxcXFxcXFxcXFxcXFxcXFxcXFxcXFxcXFxcXFxcU="
    "</Modulus><Exponent>AQAB</Exponent></RSAKeyValue>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool once = [] {
    engine::Debug::SetConsoleEcho(false);
    engine::Debug::SetEnabled(false);
    return true;
  }();
  (void)once;
  if (size < 2) return 0;
  const bool secret = data[0] & 1;
  online::EncryptionService::SetPublicKey(kKey);
  online::EncryptionService::SetIsSecret(secret);
  online::JsonNetworkService::MaxFrameBytes = 4096;
  online::JsonNetworkService codec;
  codec.m_socketService = std::make_unique<NullSocket>();
  codec.msgCompress = std::make_shared<online::MsgCompressGzip>();
  codec.m_messageCallBack = [secret](online::NetWorkMessage m) {
    if (secret && m.m_MessageType != "HB") std::abort();  // nothing unsigned or forged gets through
  };
  const std::size_t step = 1 + data[1] % 61;
  std::span<const std::uint8_t> rest(data + 2, size - 2);
  while (!rest.empty()) {
    const std::size_t n = rest.size() < step ? rest.size() : step;
    int offset = 0;
    codec.SpiltMessage(rest.first(n), offset, static_cast<int>(n));
    if (offset != 0) std::abort();
    rest = rest.subspan(n);
  }
  return 0;
}
