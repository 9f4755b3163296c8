/*
 * Binds the reflection walk to the package style, so that writing and reading use the same rules.
 */
#include "core/json/json_io.h"

#include "core/json/json_reflect.h"
#include "engine/base/log.h"

namespace core::OxCodeBase {

std::string JsonIO::SerializeObject(const void* obj, const engine::TypeInfo& type) {
  std::string out;
  // Write returns false when it has nothing to write; the result is still valid JSON.
  if (!json_reflect::Write(out, obj, type, json_reflect::PackageStyle())) out = "null";
  return out;
}

void JsonIO::DeserializeInto(std::string_view json, void* obj, const engine::TypeInfo& type) {
  json_reflect::Read(json_reflect::Parse(json), obj, type, json_reflect::PackageStyle());
}

void JsonIO::ExportJsonToFile(const void* dataList, const engine::TypeInfo& type, const std::filesystem::path& path) {
  // Unescaping runs on the finished JSON text, before the byte-order mark is added.
  const std::string text = JsonUtils::UnescapeUnicode(SerializeObject(dataList, type));
  if (!JsonUtils::WriteWithByteOrderMark(path, text)) {
    throw engine::Exception("ExportJsonToFile: cannot write " + path.string());
  }
}

}  // namespace core::OxCodeBase
