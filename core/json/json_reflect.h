#pragma once
// The reflection walk shared by the core's three field-and-property JSON mappers.
//
// JsonUtils (fields, then read-write properties, enumerations as {"value__": n}), the engine's object
// mapper that JsonTool uses (serialisable fields only, enumerations as numbers) and the object mapper
// behind JsonIO (fields and properties, enumerations as numbers, empty members written as null) differ only
// in a few choices; a Style names them. The walk reads and writes objects in place through the type
// registry: writing prints text directly, reading fills an object from a parsed Boost.JSON tree.
//
// Failures throw engine::Exception with the mapper's texts; the public front ends catch and log them.

#include <boost/json/value.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "core/json/json_text.h"
#include "engine/reflect/type_info.h"

namespace core::json_reflect {

enum class EnumForm {
  ValueObject,  // {"value__": 3}, read back only from that form
  Number,       // 3; read from a number or a member name
  Name,         // "Member" (a number naming no member: the number); read from a member name or a number
};

struct Style {
  bool properties = true;           // read-write properties after the fields
  bool derived_fields_first = true; // field order: most derived class first, else base first
  EnumForm enums = EnumForm::ValueObject;
  json_text::Escape escape = json_text::Escape::Ascii;
  std::string_view skip_marker;     // members with this attribute are not written
  bool marker_stops_reading = false;  // ... nor read
  bool null_members = false;        // members holding nothing are written as null instead of left out
  bool dictionaries = true;         // maps are written and read (the engine mapper skips them)
};

const Style& JsonUtilsStyle();
const Style& EngineStyle();
const Style& PackageStyle();
// JsonUtils with enumerations by member name: the bodies of game-server messages.
const Style& MessageStyle();

// The marker attributes: JsonUtils leaves out members marked "NotJsonSerialized"; the engine mapper
// leaves out (and does not read) fields marked "NonSerialized".
inline constexpr std::string_view kNotJsonSerialized = "NotJsonSerialized";
inline constexpr std::string_view kNonSerialized = "NonSerialized";

// Whether the value converts to nothing: an empty optional, pointer or Value, a callback, an opaque
// handle. Such members, elements and entries are left out of the text.
bool IsNothing(const void* object, const engine::TypeInfo& type);

// Appends the JSON of the object; false (nothing appended) when it converts to nothing. Throws on a
// number JSON cannot hold (NaN, infinity), a map key that has no text form, or a graph deeper than 100
// levels (a cycle through shared pointers).
bool Write(std::string& out, const void* object, const engine::TypeInfo& type, const Style& style);

// Fills the object from the parsed value. Members without a matching field or property are ignored;
// fields the text does not name keep their value. Throws on a value of the wrong shape for its target.
void Read(const boost::json::value& json, void* object, const engine::TypeInfo& type, const Style& style);

// Parses text as strict JSON (depth up to 256); throws engine::Exception with the parser's reason.
boost::json::value Parse(std::string_view text);

// A parsed value as the plain tree of the system: core::JsonObject, core::JsonArray, int64, double,
// string, bool, and the empty Value for null.
engine::Value ToValueTree(const boost::json::value& json);

// The name of a parsed value's kind, for messages ("Int64", "String", "JsonObject", ...).
std::string_view KindName(const boost::json::value& json);

// The standard numeric conversions of a read value, shared with ChangeType: integers from any number
// (fractions rounded half to even, out of range refused), from booleans and from numeric text.
void ConvertInteger(const boost::json::value& json, void* object, const engine::TypeInfo& type);

// A scalar Value (boolean, integer, enumeration, number, text) as a parsed value, so that conversions of
// values already read share the reader's rules; absent for other kinds.
std::optional<boost::json::value> ScalarAsJson(const engine::Value& value);

}  // namespace core::json_reflect
