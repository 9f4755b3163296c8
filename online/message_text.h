#pragma once
// The object <-> JSON mapper of typed game-server messages: JsonUtils's form (public fields, then
// read-write properties, compact, non-ASCII as \uXXXX) except that enumerations travel as the names of
// their values, as the server speaks them (a name or a number is read back). Failures are logged with
// the message's secrets masked and give an absent or false result; nothing throws.

#include <optional>
#include <string>
#include <string_view>

#include "engine/reflect/type_info.h"

namespace online::message_text {

std::optional<std::string> ToJson(const void* data, const engine::TypeInfo& type);
template <class T>
std::optional<std::string> ToJson(const T& data) {
  return ToJson(static_cast<const void*>(&data), engine::TypeOf<T>());
}

// Fills `object` (left as it was on failure) from the text.
bool ReadInto(void* object, const engine::TypeInfo& type, std::string_view json);
template <class T>
bool TryFromJson(T& result, std::string_view json) {
  T read{};
  if (!ReadInto(&read, engine::TypeOf<T>(), json)) return false;
  result = std::move(read);
  return true;
}

}  // namespace online::message_text
