// JsonUtils::FromJson of outside text into a type with every field kind. What reads and writes must read
// again, and the text must settle: read back, it writes the same text again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/json/json_utils.h"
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

  jsonfuzz::Machine machine;
  if (core::JsonUtils::TryFromJson(machine, text)) {
    // A huge number read as infinity refuses to write; untyped members may change kind once (a double
    // 1.0 is written 1 and reads back as an integer), so the text must be stable from the second writing.
    std::optional<std::string> first = core::JsonUtils::ToJson(machine);
    jsonfuzz::Machine once;
    if (first && core::JsonUtils::TryFromJson(once, *first)) {
      std::optional<std::string> written = core::JsonUtils::ToJson(once);
      jsonfuzz::Machine again;
      if (!written || !core::JsonUtils::TryFromJson(again, *written)) std::abort();
      if (core::JsonUtils::ToJson(again) != written) std::abort();
    } else if (first) {
      std::abort();  // what was written must read
    }
  }
  engine::Value any = core::JsonUtils::FromJson(engine::TypeOf<engine::Value>(), text);
  (void)core::JsonUtils::ToJson(any);
  (void)core::JsonUtils::UnescapeUnicode(text);
  return 0;
}
