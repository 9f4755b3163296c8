// A received body through the message serializer: the type name picks a registered message, whose own
// reader then meets the rest of the bytes.

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "fuzz_messages.h"
#include "peernet/net_custom_serializer.h"
#include "peernet/net_debug.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const peernet::NetCustomSerializer* serializer = [] {
    peernet::NetDebug::SetLogError([](std::string_view) {});
    fuzz_messages::RegisterAll();
    auto* s = new peernet::NetCustomSerializer();  // lives for the whole run
    s->Init(peernet::ByteOrder::BigEndian);
    return s;
  }();
  std::string type;
  try {
    if (auto message = serializer->Deserialize(std::span(data, size), type)) {
      // What was read must write out again.
      serializer->Serialize(type, message.get());
    }
  } catch (const std::out_of_range&) {
  } catch (const std::length_error&) {
  }
  return 0;
}
