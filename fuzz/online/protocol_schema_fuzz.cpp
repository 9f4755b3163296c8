// The two schema texts of the binary protocol as untrusted text: the input is split at its first NUL byte
// into "ProtocolInfo" and "MethodInfo". Parsing logs or throws engine::Exception, never crashes; a table it
// accepts then encodes an empty message of every sending schema and decodes a zero body of every receiving
// one without crashing (errors are ProtocolError or engine::Exception).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/log.h"
#include "online/protocol_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    engine::Debug::SetConsoleEcho(false);
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = text.find('\0');
  const std::string_view protocolInfo = text.substr(0, nul);
  const std::string_view methodInfo = nul == std::string_view::npos ? std::string_view() : text.substr(nul + 1);
  auto schemas = std::make_shared<online::ProtocolSchemas>();
  schemas->ReadProtocolInfo(protocolInfo);
  try {
    schemas->ReadMethodNameInfo(methodInfo);
  } catch (const engine::Exception&) {
    return 0;
  }
  online::ProtocolLimits limits;
  limits.maxDepth = 8;
  const online::ProtocolCodec codec(schemas, limits);
  const std::uint8_t zeros[64] = {};
  for (const auto& [type, id] : schemas->m_methodIndexInfo) {
    try {
      codec.BuildFrame(type, {});
    } catch (const online::ProtocolError&) {
    } catch (const engine::Exception&) {
    }
    std::uint8_t frame[sizeof zeros + 5] = {0, sizeof zeros + 3, static_cast<std::uint8_t>(id / 100),
                                             static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id)};
    try {
      codec.Analysis(std::span<const std::uint8_t>(frame, sizeof frame));
    } catch (const online::ProtocolError&) {
    }
  }
  return 0;
}
