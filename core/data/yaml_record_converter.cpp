/*
 * Converts records to and from YAML text through YamlUtils; an empty value becomes an empty
 * string, and the reading side never returns false.
 */
#include "core/data/record_converter.h"
#include "core/io/yaml_utils.h"

namespace core {

bool YamlRecordConverter::TryString2Object(const engine::TypeInfo& type, std::string_view content,
                                           engine::Value& result) const {
  result = YamlUtils::FromYaml(type, content);
  return true;
}

std::optional<std::string> YamlRecordConverter::Object2String(const engine::Value& obj) const {
  if (obj.Empty()) return std::string();
  return YamlUtils::ToYaml(obj);
}

}  // namespace core
