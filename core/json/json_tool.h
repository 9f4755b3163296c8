#pragma once
// The engine's JSON object mapper and JsonTool, the bridge for containers of embedded JSON texts.
//
// JsonObjectMapper is the engine's own mapper of plain data classes: it writes the serialisable fields
// (public, not marked "NonSerialized") in member order, base class first; enumerations as numbers
// (read from a number or a member name); nested classes as objects and lists as arrays; it skips
// dictionaries, properties and empty members, and writes text as UTF-8. A plain value (a text, a number)
// is written as that JSON value. Reading fills the fields the text names; the others keep their value.
//
// JsonTool nests it: a dictionary becomes a JSON object whose values are JSON *strings* holding each
// value's own text, {"k":"{\"m_type\":0,...}"}, and a list the array of such strings. The records and
// configs are stored in this form.
//
// Both throw engine::Exception on text that does not parse or does not fit the target; their callers
// decide what an unreadable file means.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/ordered_map.h"
#include "engine/reflect/type_info.h"

namespace core {

class JsonObjectMapper {
 public:
  static std::string ToJson(const void* object, const engine::TypeInfo& type);
  template <class T>
  static std::string ToJson(const T& object) {
    return ToJson(&object, engine::TypeOf<T>());
  }
  // Fills the object from the text, leaving fields the text does not name as they are.
  static void FromJsonOverwrite(std::string_view json, void* object, const engine::TypeInfo& type);
  template <class T>
  static T FromJson(std::string_view json) {
    T result{};
    FromJsonOverwrite(json, &result, engine::TypeOf<T>());
    return result;
  }
};

class JsonTool {
 public:
  template <class T>
  static T Json2Object(std::string_view json) {
    return JsonObjectMapper::FromJson<T>(json);
  }

  // A string-keyed dictionary in the dictionary form, a list in the list form, anything else in the
  // engine mapper's text.
  static std::string Object2Json(const void* object, const engine::TypeInfo& type);
  template <class T>
  static std::string Object2Json(const T& object) {
    return Object2Json(&object, engine::TypeOf<T>());
  }

  template <class T>
  static std::string Dictionary2Json(const engine::OrderedMap<std::string, T>& datas) {
    return Object2Json(datas);
  }
  template <class T>
  static std::string Dictionary2Json(const std::map<std::string, T>& datas) {
    return Object2Json(datas);
  }
  // Empty text gives an empty map; otherwise a JSON object whose values hold each entry's text.
  template <class T>
  static engine::OrderedMap<std::string, T> Json2Dictionary(std::string_view json_data) {
    engine::OrderedMap<std::string, T> result;
    ReadContainer(json_data, &result, engine::TypeOf<engine::OrderedMap<std::string, T>>());
    return result;
  }

  template <class T>
  static std::string List2Json(const std::vector<T>& datas) {
    return Object2Json(datas);
  }
  template <class T>
  static std::vector<T> Json2List(std::string_view json_data) {
    std::vector<T> result;
    ReadContainer(json_data, &result, engine::TypeOf<std::vector<T>>());
    return result;
  }

  // The type-erased reading of both container forms (and of a plain value in the mapper's text).
  static void ReadContainer(std::string_view json, void* container, const engine::TypeInfo& type);
};

}  // namespace core
