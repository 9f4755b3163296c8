#pragma once
// The text form of records and configs: one JSON object, one member per key in table order, whose value is
// a JSON *string* holding the typed value's own JSON object text:
//
//   {"sound":"{\"m_type\":1,\"m_content\":\"False\",\"m_enumType\":\"\"}"}
//
// The inner object always has the three members in this order. Texts are written as UTF-8 with only the
// escapes JSON needs (quote, backslash, control characters), so the file stays readable.
//
// Reading treats the text as outside input: it never crashes on it and tells apart a text that is no JSON
// object at all (the caller decides what that means) from an object with a member that is not a typed
// value (a DataError naming the key).

#include <optional>
#include <string>
#include <string_view>

#include "core/data/single_field.h"
#include "engine/reflect/ordered_map.h"

namespace core {

using FieldMap = engine::OrderedMap<std::string, SingleField>;

namespace record_text {

// {"m_type":n,"m_content":"...","m_enumType":"..."}
std::string WriteField(const SingleField& field);
// The inner object text of one typed value; members it does not name keep their defaults, unknown members
// are ignored. Throws DataError for text that is not such an object.
SingleField ReadField(std::string_view json);

std::string Write(const FieldMap& fields);
// Empty when the text is not a JSON object (malformed, truncated, or another kind of value). Throws
// DataError when a member's value is not a typed value.
std::optional<FieldMap> Read(std::string_view text);

}  // namespace record_text
}  // namespace core
