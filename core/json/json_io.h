#pragma once
// OxCodeBase::JsonIO: a front end over the object mapper of public fields and properties, with loading
// from files and packaged texts and export to a file.
//
// Its text differs from JsonUtils': enumerations are numbers (read from a number or a member name), members
// holding nothing are written as null, text is written as UTF-8 rather than escaped, and fields come base
// class first. Nothing here is caught: malformed text, a value that does not fit its member and a failed
// write reach the caller as engine::Exception.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/json/json_utils.h"
#include "engine/reflect/type_info.h"

namespace core::OxCodeBase {

class JsonIO {
 public:
  static std::string SerializeObject(const void* obj, const engine::TypeInfo& type);
  template <class T>
  static std::string SerializeObject(const T& obj) {
    return SerializeObject(&obj, engine::TypeOf<T>());
  }
  static void DeserializeInto(std::string_view json, void* obj, const engine::TypeInfo& type);
  template <class T>
  static T DeserializeObject(std::string_view json) {
    T result{};
    DeserializeInto(json, &result, engine::TypeOf<T>());
    return result;
  }

  template <class T>
  static std::string LoadObjToJson(const T& obj) {
    return SerializeObject(obj);
  }
  template <class T>
  static T LoadJsonToObj(std::string_view json) {
    return DeserializeObject<T>(json);
  }

  // The whole file (UTF-8, a byte-order mark skipped); a missing file logs the error "路径不存在:" + path
  // and gives the default.
  template <class T>
  static T LoadJsonFromFile(const std::filesystem::path& jsonPath) {
    std::optional<std::string> text = JsonUtils::ReadJsonFile(jsonPath, true);
    if (!text) return T{};
    return DeserializeObject<T>(*text);
  }
  // The packaged text "Json/" + name; a missing or empty text gives the default.
  template <class T>
  static T LoadJsonFromResourcesFile(std::string_view jsonFileName) {
    std::optional<std::string> text = JsonUtils::LoadResourceText(jsonFileName);
    if (!text || text->empty()) return T{};
    return DeserializeObject<T>(*text);
  }

  // The text with its \uXXXX escapes turned into the characters, written as UTF-8 with a byte-order mark,
  // replacing the file (and its folder created) atomically.
  static void ExportJsonToFile(const void* dataList, const engine::TypeInfo& type, const std::filesystem::path& path);
  template <class T>
  static void ExportJsonToFile(const T& dataList, const std::filesystem::path& path) {
    ExportJsonToFile(&dataList, engine::TypeOf<T>(), path);
  }
};

}  // namespace core::OxCodeBase
