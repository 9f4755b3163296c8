// Untrusted JSON text (a discovery answer comes from any host on the LAN) read into a described type,
// and what was read written out again.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/log.h"
#include "fuzz_messages.h"
#include "peernet/json_reflect_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    engine::Debug::SetEnabled(false);  // every bad text logs a line; keep the run quiet
    fuzz_messages::RegisterAll();
    return true;
  }();
  (void)ready;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  engine::Value v = peernet::JsonReflectUtils::FromJson(engine::TypeOf<fuzz_messages::RemoteDeviceInfo>(), text);
  if (!v.Empty()) peernet::JsonReflectUtils::ToJson(v);
  return 0;
}
