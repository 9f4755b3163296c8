#pragma once
// JsonUtils: the framework's general object <-> JSON mapper.
//
// Writing walks an object's public fields (most derived class first, each class in declaration order) and
// then its public read-write properties, and prints compact JSON without whitespace:
//  - empty optionals, null pointers, empty Values and callbacks convert to nothing and are left out (a
//    list element that is nothing makes the list shorter; such a dictionary entry is dropped);
//  - members marked "NotJsonSerialized" (JsonUtils::kNotJsonSerialized) are not written, but are read;
//  - an enumeration is written as {"value__":n} and read back only from that form;
//  - dictionaries are objects; keys are texts (enumeration keys by member name, read by name or number);
//  - text outside ASCII is written as \uXXXX escapes, so the output is plain ASCII.
// Reading parses the text and fills a default object of the target type member by member, in the text's
// order: a member without a field or property of its name is ignored; a field that cannot take its value
// fails the whole read, a property that cannot is logged and skipped. Numbers convert to any width (a
// fraction into an integer rounds half to even; out of range fails).
//
// None of ToJson, FromJson and TryFromJson throws: failures are logged as errors and give an absent,
// default or false result. Not for per-frame data: every call walks the type registry.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/json_reflect.h"
#include "engine/base/log.h"
#include "engine/reflect/type_info.h"
#include "engine/reflect/value.h"

namespace core {

class JsonUtils {
 public:
  static constexpr std::string_view kNotJsonSerialized = json_reflect::kNotJsonSerialized;

  // The JSON text; empty text when the value converts to nothing (an absent object); absent after a
  // logged error when it cannot be written.
  static std::optional<std::string> ToJson(const void* data, const engine::TypeInfo& type);
  static std::optional<std::string> ToJson(const engine::Value& data);
  template <class T>
  static std::optional<std::string> ToJson(const T& data) {
    return ToJson(static_cast<const void*>(&data), engine::TypeOf<T>());
  }

  // The object of `type` read from `json`; the empty Value for a JSON null or after a logged failure
  // ("<reason>\njson:<text>").
  static engine::Value FromJson(const engine::TypeInfo& type, std::string_view json);
  template <class T>
  static T FromJson(std::string_view json) {
    T result{};
    if (!TryFromJson(result, json)) return T{};
    return result;
  }
  static bool TryFromJson(engine::Value& res, const engine::TypeInfo& type, std::string_view json);
  template <class T>
  static bool TryFromJson(T& res, std::string_view json) {
    T result{};
    if (!ReadInto(&result, engine::TypeOf<T>(), json)) return false;
    res = std::move(result);
    return true;
  }

  // The final conversion of a read value to a target type: a value of that type as it is; an optional
  // target from its element type; numbers and booleans by the standard conversions (from numbers,
  // booleans and numeric text); anything else as it is. Throws engine::Exception when a conversion fails.
  static engine::Value ChangeType(const engine::Value& value, const engine::TypeInfo& type);

  // FromJson of the whole file (a byte-order mark skipped); a missing file logs "路径不存在:" + path and
  // gives the default.
  template <class T>
  static T LoadJsonFromFile(const std::filesystem::path& json_path) {
    std::optional<std::string> text = ReadJsonFile(json_path, false);
    if (!text) return T{};
    return FromJson<T>(*text);
  }
  // FromJson of the packaged text "Json/" + name (its reference given back at once).
  template <class T>
  static T LoadJsonFromResourcesFile(std::string_view json_file_name) {
    return FromJson<T>(LoadResourceText(json_file_name).value_or(std::string()));
  }

  // ToJson, with its \uXXXX escapes turned back into the characters, written as UTF-8 with a byte-order
  // mark, replacing the file atomically. False (file untouched) when the value cannot be written or the
  // write fails; both are logged.
  static bool ExportJsonToFile(const void* data, const engine::TypeInfo& type, const std::filesystem::path& path);
  template <class T>
  static bool ExportJsonToFile(const T& data, const std::filesystem::path& path) {
    return ExportJsonToFile(static_cast<const void*>(&data), engine::TypeOf<T>(), path);
  }

  // The unescaping step of ExportJsonToFile: every \uXXXX escape inside a string becomes its character
  // (surrogate pairs joined), except those JSON needs escaped (quote, backslash, control characters) and
  // lone surrogates. An escaped backslash followed by "u0041" is text and stays as it is.
  static std::string UnescapeUnicode(std::string_view json);

  // Shared with JsonIO: the whole file with a byte-order mark skipped; absent (logged at error level when
  // `missing_is_error`, else at information level) when the file does not exist.
  static std::optional<std::string> ReadJsonFile(const std::filesystem::path& path, bool missing_is_error);
  static std::optional<std::string> LoadResourceText(std::string_view json_file_name);
  static bool WriteWithByteOrderMark(const std::filesystem::path& path, std::string_view text);

 private:
  static bool ReadInto(void* object, const engine::TypeInfo& type, std::string_view json);
};

}  // namespace core
