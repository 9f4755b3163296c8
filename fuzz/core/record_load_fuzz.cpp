// Record and config file text from disk: reading must give a table, "no JSON object", or a DataError, never
// crash, hang or read out of bounds; what was read writes back to a text that reads as the same table.
#include "core/data/data_error.h"
#include "core/data/record_table.h"
#include "engine/base/log.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

template <class F>
void Try(F f) {
  try {
    f();
  } catch (const core::DataError&) {
  } catch (const engine::Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    auto table = core::RecordTable::AnalysisObject(text);
    if (!table) return 0;
    const std::string written = core::RecordTable::Serialize(*table);
    auto again = core::RecordTable::AnalysisObject(written);
    if (!again || again->Fields().size() != table->Fields().size()) __builtin_trap();
    auto a = table->Fields().begin();
    for (auto b = again->Fields().begin(); b != again->Fields().end(); ++a, ++b) {
      if (a->first != b->first || !(a->second == b->second)) __builtin_trap();
    }
    for (const auto& entry : table->Fields()) {
      const core::SingleField& field = entry.second;
      Try([&] { field.GetBool(); });
      Try([&] { field.GetInt(); });
      Try([&] { field.GetFloat(); });
      Try([&] { field.GetVector2(); });
      Try([&] { field.GetVector3(); });
      Try([&] { field.GetColor(); });
      Try([&] { field.GetStringArray(); });
      Try([&] { field.GetEnum(); });
      Try([&] { field.GetShowString(); });
    }
  } catch (const core::DataError&) {
  }
  return 0;
}
