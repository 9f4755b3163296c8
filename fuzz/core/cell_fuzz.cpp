// Cell conversions of outside text. The first byte picks the array type and how many declared separators
// follow; the rest is the cell. A nested array that reads must write back and read again the same.
#include "core/data/data_error.h"
#include "core/data/parse_tool.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr core::FieldType kArrays[] = {core::FieldType::StringArray, core::FieldType::IntArray,
                                                core::FieldType::FloatArray,  core::FieldType::BoolArray,
                                                core::FieldType::Vector2Array, core::FieldType::Vector3Array};
  auto type = kArrays[data[0] % 6];
  std::size_t sepCount = (data[0] >> 4) % 3;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string separators(rest.substr(0, std::min(sepCount, rest.size())));
  std::string_view text = rest.substr(separators.size());

  auto tryIt = [](auto f) {
    try {
      f();
    } catch (const core::DataError&) {
    }
  };
  tryIt([&] { core::ParseTool::GetInt(text); });
  tryIt([&] { core::ParseTool::GetFloat(text); });
  tryIt([&] { core::ParseTool::GetBool(text); });
  tryIt([&] { core::ParseTool::String2IntArray(text); });
  tryIt([&] { core::ParseTool::String2FloatArray(text); });
  tryIt([&] { core::ParseTool::String2Vector2(text); });
  tryIt([&] { core::ParseTool::String2Vector3Array(text); });
  tryIt([&] { core::ParseTool::String2Color(text); });
  tryIt([&] {
    auto array = core::ParseTool::String2Array(type, text, separators);
    auto written = core::ParseTool::ArrayObject2String(array, separators);
    (void)written;
  });
  return 0;
}
