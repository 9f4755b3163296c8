// The login path's untrusted inputs: the wrapped password a peer sends and the login messages' bodies.
// Anything may fail with an exception; nothing may read out of bounds or crash.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <string_view>

#include "peernet/login_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    (void)peernet::LoginPassword::Unwrap(text);
  } catch (const std::exception&) {
  }
  for (int kind = 0; kind < 2; ++kind) {
    peernet::NetDataReader reader(std::span<const std::uint8_t>(data, size));
    try {
      if (kind == 0) {
        peernet::Login2Server m;
        m.Deserialize(reader);
      } else {
        peernet::Login2Client m;
        m.Deserialize(reader);
      }
    } catch (const std::exception&) {
    }
  }
  return 0;
}
