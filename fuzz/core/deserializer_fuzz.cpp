// Deserializer of outside text (replay files, platform answers): into a typed object with pointers that type
// tags may fill, and as a plain tree. Only the registered fuzz types can be named; whatever reads must
// write, and the tagged text must settle: read back, it writes the same text again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/json/deserializer.h"
#include "core/json/json_value.h"
#include "core/json/serializer.h"
#include "engine/base/log.h"
#include "json_fuzz_types.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool setup = [] {
    engine::Debug::SetConsoleEcho(false);
    jsonfuzz::RegisterFuzzTypes();
    return true;
  }();
  (void)setup;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const core::Deserializer reader;

  try {
    // Untyped members may change kind once (a double 1.0 is written 1 and reads back as an integer), so the
    // text must be stable from the second writing on.
    auto machine = reader.Deserialize<jsonfuzz::Machine>(text);
    auto once = reader.Deserialize<jsonfuzz::Machine>(core::Serializer::Serialize(machine, true));
    const std::string written = core::Serializer::Serialize(once, true);
    auto again = reader.Deserialize<jsonfuzz::Machine>(written);
    if (core::Serializer::Serialize(again, true) != written) std::abort();
  } catch (const engine::Exception&) {
  }
  try {
    auto tree = reader.Deserialize<core::JsonObject>(text);
    (void)core::Serializer::Serialize(engine::Value(tree), false, true);
  } catch (const engine::Exception&) {
  }
  return 0;
}
