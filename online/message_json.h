#pragma once
// The plain JSON writer and reader of game-server message bodies: a dictionary of dynamic values
// (core::JsonObject: text, 64-bit integers, doubles, booleans, lists, nested dictionaries, null) to text and
// back. Members are written in insertion order, without whitespace, and text stays UTF-8 as it is (only
// quote, backslash and control characters are escaped), so the size of a frame is the size of its text.

#include <optional>
#include <string>
#include <string_view>

#include "core/json/json_value.h"
#include "engine/reflect/value.h"

namespace online::message_json {

// Throws engine::Exception on a value with no JSON form (NaN, an object of a registered class).
std::string Write(const core::JsonObject& object);
void AppendValue(std::string& out, const engine::Value& value);

// The object of a JSON text; throws engine::Exception when the text is not JSON or not an object.
core::JsonObject ParseObject(std::string_view text);

// The text of a member: a string as it is, a number or boolean as its JSON text; none when absent or null.
std::optional<std::string> MemberText(const core::JsonObject& object, const std::string& key);

}  // namespace online::message_json
