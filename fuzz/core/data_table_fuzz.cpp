// Table text from outside (downloaded tables): the parser and every getter must answer with a value or a
// DataError, never crash, hang or read out of bounds.
#include "core/data/data_error.h"
#include "core/data/data_table.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

template <class F>
void Try(F f) {
  try {
    f();
  } catch (const core::DataError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    auto table = core::DataTable::Analysis(text);
    auto written = core::DataTable::Serialize(table);
    Try([&] { core::DataTable::Analysis(written); });
    for (const auto& id : table.TableIDs) {
      const auto* row = table.GetLineFromKey(id);
      if (!row) __builtin_trap();  // every listed id has its row
      for (const auto& column : table.TableKeys) {
        Try([&] { row->GetInt(column); });
        Try([&] { row->GetFloat(column); });
        Try([&] { row->GetBool(column); });
        Try([&] { row->GetString(column); });
        Try([&] { row->GetVector3(column); });
        Try([&] { row->GetColor(column); });
        Try([&] { row->GetStringArray(column); });
        Try([&] { row->GetVector2Array(column); });
        Try([&] { row->GetArray(column); });
        Try([&] { row->GetEnum<core::FieldType>(column); });
      }
    }
  } catch (const core::DataError&) {
  }
  return 0;
}
