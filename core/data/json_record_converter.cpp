/*
 * Converts between engine values and JSON text through JsonUtils; text that fails to convert
 * leaves the type's default in result, and an empty value is written as an empty string.
 */
#include "core/json/json_utils.h"
#include "core/data/record_converter.h"

namespace core {

bool JsonRecordConverter::TryString2Object(const engine::TypeInfo& type, std::string_view content,
                                           engine::Value& result) const {
  if (JsonUtils::TryFromJson(result, type, content)) return true;
  result = engine::Value::Default(type);
  return false;
}

std::optional<std::string> JsonRecordConverter::Object2String(const engine::Value& obj) const {
  if (obj.Empty()) return std::string();
  return JsonUtils::ToJson(obj);
}

}  // namespace core
