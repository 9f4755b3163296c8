#pragma once
// YamlUtils: objects described in the type registry to YAML text and back, and JSON <-> YAML of generic
// graphs. Each call builds a fresh yaml-cpp writer or reader with default settings.
//
// Writing: classes are mappings of their fields (base class first, declaration order) and read-write
// properties; lists are sequences, dictionaries mappings with text keys, enumerations their member names
// (an unnamed value as its number), numbers in the invariant form. Absent values (empty optionals, null
// pointers, empty Values) and callbacks are left out.
// Reading fills a default object of the target type: a member the type lacks is ignored, a value that
// does not fit its member (a word for a number, a number out of range, a sequence for a class) fails the
// whole read with a DataError, as does text that is not YAML.

#include <optional>
#include <string>
#include <string_view>

#include "core/data/data_error.h"
#include "engine/reflect/type_info.h"
#include "engine/reflect/value.h"

namespace core {

class YamlUtils {
 public:
  // Empty for an absent object; otherwise the YAML text of the object graph.
  static std::optional<std::string> ToYaml(const engine::Value& obj);
  static std::optional<std::string> ToYaml(const void* object, const engine::TypeInfo& type);
  template <class T>
  static std::optional<std::string> ToYaml(const T& obj) {
    return ToYaml(static_cast<const void*>(&obj), engine::TypeOf<T>());
  }

  // The default of the type (the empty Value for an absent or empty text, or a YAML null); otherwise the
  // object read from the text. Throws DataError when the text does not fit the type.
  static engine::Value FromYaml(const engine::TypeInfo& type, std::string_view yaml);
  template <class T>
  static T FromYaml(std::string_view yaml) {
    engine::Value value = FromYaml(engine::TypeOf<T>(), yaml);
    if (value.Empty()) return T{};
    return std::move(value.As<T>());
  }

  // JSON text read as YAML into a generic graph of maps, lists and scalars, written as YAML.
  static std::string Json2Yaml(std::string_view json);
  // YAML text into a generic graph, written as compact JSON: quoted scalars are strings, plain ones are
  // null, booleans and numbers where they read as such. Throws DataError for text that is not YAML.
  static std::string Yaml2Json(std::string_view yaml);
};

}  // namespace core
