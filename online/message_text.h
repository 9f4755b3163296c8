#pragma once
// The JSON text of a message object: JsonUtils's form (public fields, then read-write properties), with
// enumerations as the names of their members, as the game server writes and reads them.

#include <optional>
#include <string>
#include <string_view>

#include "engine/reflect/type_info.h"

namespace online {

class MessageText {
 public:
  // None (logged) when the object has no JSON form.
  static std::optional<std::string> ToJson(const void* object, const engine::TypeInfo& type);
  template <class T>
  static std::optional<std::string> ToJson(const T& object) {
    return ToJson(&object, engine::TypeOf<T>());
  }
  // Fills the object from the text; false (logged, secrets masked) when the text does not map onto it.
  static bool ReadInto(void* object, const engine::TypeInfo& type, std::string_view text);
  template <class T>
  static bool ReadInto(T& object, std::string_view text) {
    return ReadInto(&object, engine::TypeOf<T>(), text);
  }
};

}  // namespace online
