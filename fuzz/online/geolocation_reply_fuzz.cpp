// Geolocation replies are outside input: every form's reader must refuse or read them, never crash or hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/log.h"
#include "online/ip_geolocation_detail.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Debug::SetConsoleEcho(false);
  if (size == 0) return 0;
  // The first byte picks the form; the rest is the reply.
  auto form = static_cast<online::GeolocationReplyForm>(data[0] % 4);
  std::string_view reply(reinterpret_cast<const char*>(data + 1), size - 1);
  online::IPGeolocationDetail detail;
  try {
    online::ReadGeolocationReply(form, "fuzz", reply, detail);
  } catch (const std::exception&) {
  }
  return 0;
}
