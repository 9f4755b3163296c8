/*
 * Walks a parsed JSON tree and a type description side by side and writes the values straight into
 * the target object. Read starts a Reader, whose Into switches on the type's kind: scalars go to
 * the conversion helpers, while classes, lists and maps call Into again for their parts. The Style
 * passed in decides the enumeration form and which members are read. ConvertInteger and
 * ScalarAsJson also serve callers that hold a single value. Conversions that fail throw through
 * Fail, and only the property branch of Object catches them.
 */
#include "core/json/json_reflect.h"

// The reading half of the reflection walk, with the parser front and the conversions shared with ChangeType.

#include <boost/json/parse.hpp>
#include <boost/json/parse_options.hpp>

#include <charconv>
#include <cmath>
#include <limits>

#include "core/json/json_value.h"
#include "engine/base/log.h"

namespace core::json_reflect {

namespace json = boost::json;
using engine::Exception;
using engine::TypeInfo;
using engine::TypeKind;
using engine::Value;

namespace {

constexpr std::string_view kChangeError = "Json Change Error !";

// Names the target type and the JSON kind in the message. It never returns, so the readers can end
// with it and need no return value.
[[noreturn]] void Fail(const TypeInfo& type, const json::value& json, std::string_view why = kChangeError) {
  throw Exception("无法转换类型， type：" + type.name + "  valueType: " + std::string(KindName(json)) + "\n " +
                  std::string(why));
}

// --- reading -----------------------------------------------------------------------------------------

void AssignDefault(void* object, const TypeInfo& type) {
  // A field of unknown type is itself a Value, so it is emptied in place.
  if (type.kind == TypeKind::Object) {
    static_cast<Value*>(object)->Reset();
    return;
  }
  Value fresh = Value::Default(type);
  // A type without a default or without move assignment keeps its present content.
  if (!fresh.Empty() && type.move_assign) type.move_assign(object, fresh.Data());
}

// The bounds are half-open because the upper one is a power of two, which a double holds exactly,
// unlike the largest 64-bit integer. For a signed 4-byte type v must lie from -2147483648 up to
// but not including 2147483648. NaN fails the comparisons and is out of range.
bool InRange(double v, const TypeInfo& type) {
  const int bits = type.int_size * 8;
  if (type.is_signed) {
    const double limit = std::ldexp(1.0, bits - 1);
    return v >= -limit && v < limit;
  }
  return v >= 0 && v < std::ldexp(1.0, bits);
}

bool InRange(std::int64_t v, const TypeInfo& type) {
  const int bits = type.int_size * 8;
  if (type.is_signed) {
    // A 64-bit type is answered before the shift, because its limit of 2 to the 63rd does not fit
    // in int64. One signed byte gives a limit of 128, hence -128 to 127.
    if (bits == 64) return true;
    const std::int64_t limit = std::int64_t{1} << (bits - 1);
    return v >= -limit && v < limit;
  }
  if (v < 0) return false;
  // A non-negative int64 always fits 64 unsigned bits, and testing that first avoids a shift by
  // 64.
  return bits == 64 || v < (std::int64_t{1} << bits);
}

template <class N>
bool FromText(std::string_view text, N& out) {
  // from_chars ignores the locale and skips no leading spaces. The end check refuses trailing
  // characters, so "12 " and "3.5" are not integers.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

double ReadFloating(const json::value& json, const TypeInfo& type) {
  switch (json.kind()) {
    // Integers beyond 2 to the 53rd may be rounded to the nearest double.
    case json::kind::int64: return static_cast<double>(json.get_int64());
    case json::kind::uint64: return static_cast<double>(json.get_uint64());
    case json::kind::double_: return json.get_double();
    case json::kind::bool_: return json.get_bool() ? 1.0 : 0.0;
    case json::kind::string: {
      double v = 0;
      if (FromText(std::string_view(json.get_string()), v)) return v;
      break;
    }
    default: break;
  }
  Fail(type, json);
}

// Beyond the float range the standard conversion gives an infinity (a plain cast would be undefined).
float NarrowToFloat(double v) {
  // Infinities and NaN skip this branch and pass through the cast unchanged.
  if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) {
    return v > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(v);
}

bool ReadBool(const json::value& json, const TypeInfo& type) {
  switch (json.kind()) {
    case json::kind::bool_: return json.get_bool();
    case json::kind::int64: return json.get_int64() != 0;
    case json::kind::uint64: return json.get_uint64() != 0;
    case json::kind::double_: return json.get_double() != 0;
    // Only these four spellings count; the text "1" fails although the number 1 reads as true.
    case json::kind::string: {
      std::string_view s = json.get_string();
      if (s == "true" || s == "True") return true;
      if (s == "false" || s == "False") return false;
      break;
    }
    default: break;
  }
  Fail(type, json);
}

std::string ReadString(const json::value& json, const TypeInfo& type) {
  std::string text;
  switch (json.kind()) {
    case json::kind::string: return std::string(json.get_string());
    case json::kind::int64: json_text::AppendInteger(text, json.get_int64()); return text;
    case json::kind::uint64: json_text::AppendUnsigned(text, json.get_uint64()); return text;
    case json::kind::double_: json_text::AppendRoundTrip(text, json.get_double()); return text;
    // Booleans become capitalised words, which ReadBool accepts back. Arrays, objects and null
    // have no text form here and fail.
    case json::kind::bool_: return json.get_bool() ? "True" : "False";
    default: Fail(type, json);
  }
}

void ReadEnum(const json::value& json, void* object, const TypeInfo& type, const Style& style) {
  // In this form the value must be an object such as {"value__": 2}; a bare number or a member
  // name fails.
  if (style.enums == EnumForm::ValueObject) {
    const json::object* o = json.if_object();
    const json::value* v = o ? o->if_contains("value__") : nullptr;
    if (v == nullptr || !(v->is_int64() || v->is_uint64())) Fail(type, json);
    ConvertInteger(*v, object, type);
    return;
  }
  if (const json::string* s = json.if_string()) {
    // Names are tried before numbers, so a text is parsed as a number only when no member is
    // called that.
    if (const engine::EnumMember* m = type.FindEnumMember(std::string_view(*s))) {
      type.WriteInteger(object, m->value);
      return;
    }
    std::int64_t n = 0;
    if (FromText(std::string_view(*s), n)) {
      type.WriteInteger(object, n);
      return;
    }
    Fail(type, json);
  }
  // Fractional numbers and booleans are refused here, although ConvertInteger alone would take
  // them.
  if (!(json.is_int64() || json.is_uint64())) Fail(type, json);
  ConvertInteger(json, object, type);
}

// Converts a member name to a map key. Map reuses one key object for the whole map, so each
// successful path has to overwrite it.
void ReadKey(std::string_view text, void* key, const TypeInfo& type) {
  bool ok = true;
  switch (type.kind) {
    case TypeKind::String: *static_cast<std::string*>(key) = text; return;
    case TypeKind::Bool:
      if (text == "true" || text == "True") *static_cast<bool*>(key) = true;
      else if (text == "false" || text == "False") *static_cast<bool*>(key) = false;
      else ok = false;
      break;
    // Wrapping the text as a JSON string gives integer keys the same conversion and range check as
    // integer values.
    case TypeKind::Int: ConvertInteger(json::value(json::string_view(text.data(), text.size())), key, type); return;
    case TypeKind::Enum: {
      if (const engine::EnumMember* m = type.FindEnumMember(text)) {
        type.WriteInteger(key, m->value);
      } else {
        std::int64_t n = 0;
        ok = FromText(text, n);
        if (ok) type.WriteInteger(key, n);
      }
      break;
    }
    case TypeKind::Float: ok = FromText(text, *static_cast<float*>(key)); break;
    case TypeKind::Double: ok = FromText(text, *static_cast<double*>(key)); break;
    default: ok = false; break;
  }
  if (!ok) Fail(type, json::value(json::string_view(text.data(), text.size())));
}

// Carries the style through the recursion. It is held by reference, so it must outlive the walk.
struct Reader {
  const Style& style;

  void Into(const json::value& json, void* object, const TypeInfo& type) {
    // Null is settled here for every kind: a number becomes 0 and a list becomes empty, while
    // callbacks and opaque handles are left alone. The readers called below therefore don't have
    // to treat null as a value.
    if (json.is_null()) {
      if (type.kind != TypeKind::Callback && type.kind != TypeKind::Opaque && type.kind != TypeKind::Void) {
        AssignDefault(object, type);
      }
      return;
    }
    switch (type.kind) {
      case TypeKind::Bool: *static_cast<bool*>(object) = ReadBool(json, type); return;
      case TypeKind::Int: ConvertInteger(json, object, type); return;
      case TypeKind::Float: *static_cast<float*>(object) = NarrowToFloat(ReadFloating(json, type)); return;
      case TypeKind::Double: *static_cast<double*>(object) = ReadFloating(json, type); return;
      case TypeKind::String: *static_cast<std::string*>(object) = ReadString(json, type); return;
      case TypeKind::Enum: ReadEnum(json, object, type, style); return;
      case TypeKind::Class: Object(json, object, type); return;
      case TypeKind::List: List(json, object, type); return;
      case TypeKind::Map: Map(json, object, type); return;
      // Null has already been handled, so the optional is sure to hold an element, which is then
      // read in place.
      case TypeKind::Optional: Into(json, type.optional->emplace(object), type.element()); return;
      case TypeKind::Pointer: {
        // The pointee is made as the declared element type; this reader knows no type tags.
        void* made = type.pointer->reset_to(object, type.element());
        Into(json, made, type.element());
        return;
      }
      case TypeKind::Object: *static_cast<Value*>(object) = ToValueTree(json); return;
      default: return;  // callbacks and opaque handles are not read from text
    }
  }

  void List(const json::value& json, void* object, const TypeInfo& type) {
    const json::array* a = json.if_array();
    if (a == nullptr) Fail(type, json);
    const TypeInfo& element = type.element();
    // The array replaces the old content instead of being added to it. The shape is checked first,
    // so a wrong value leaves the list untouched.
    type.list->clear(object);
    for (const json::value& item : *a) {
      void* at = type.list->append(object);
      if (at != nullptr) {
        // The element is filled before the next append, because growing the list may move its
        // elements and leave this pointer dangling.
        Into(item, at, element);
      } else {  // vector<bool>
        // Packed booleans have no address to read into, so the value is converted first and then
        // set by index.
        bool b = item.is_null() ? false : ReadBool(item, element);
        type.list->set(object, type.list->size(object) - 1, Value(b));
      }
    }
  }

  void Map(const json::value& json, void* object, const TypeInfo& type) {
    const json::object* o = json.if_object();
    if (o == nullptr) Fail(type, json);
    const TypeInfo& key_type = type.key();
    const TypeInfo& element = type.element();
    type.map->clear(object);
    Value key = Value::Default(key_type);
    for (const auto& member : *o) {
      // Different names can convert to the same key, such as "1" and "01" for an integer key; the
      // later member is then read into the same entry.
      ReadKey(std::string_view(member.key()), key.Data(), key_type);
      Into(member.value(), type.map->find_or_insert(object, key.Data()), element);
    }
  }

  void Object(const json::value& json, void* object, const TypeInfo& type) {
    const json::object* o = json.if_object();
    if (o == nullptr) Fail(type, json);
    // The loop follows the members of the text, not those of the type, so a field the text does
    // not mention keeps its value and an unknown name is passed over.
    for (const auto& member : *o) {
      const std::string_view name(member.key());
      // A public field wins over a property of the same name. A field that is not public is not
      // written, but a property of that name still can be.
      if (const engine::FieldInfo* f = type.FindField(name); f && f->access == engine::Access::Public) {
        const TypeInfo& ft = f->type();
        // A field matched but skipped does not fall back to a property, because continue goes on
        // to the next member.
        if (f->read_only || ft.kind == TypeKind::Callback) continue;
        if (ft.kind == TypeKind::Map && !style.dictionaries) continue;
        // The marker matters for reading only in styles that set marker_stops_reading; in the
        // others it leaves reading unaffected.
        if (style.marker_stops_reading && !style.skip_marker.empty() && f->HasAttribute(style.skip_marker)) continue;
        Into(member.value(), f->Address(object), ft);
        continue;
      }
      if (!style.properties) continue;
      const engine::PropertyInfo* p = type.FindProperty(name);
      // Both accessors are required, so a computed property without a setter is ignored.
      if (p == nullptr || !p->CanRead() || !p->CanWrite() || p->type().kind == TypeKind::Callback) continue;
      // A property that fails is logged and the next member is read, whereas a field that fails
      // ends the read with an exception. A failure deep inside a property's value drops that whole
      // property.
      try {
        // The value is built apart and passed to the setter once complete. Members missing from
        // the text thus take the type's defaults, not the property's current content, unlike class
        // fields, which are filled in place.
        Value v = Value::Default(p->type());
        if (v.Empty() && p->type().kind != TypeKind::Object) {
          throw Exception("创建默认实例失败！Type:" + p->type().name);
        }
        if (p->type().kind == TypeKind::Object) {
          v = ToValueTree(member.value());
        } else {
          Into(member.value(), v.Data(), p->type());
        }
        // The property may be declared in a base class, so the object pointer is adjusted to the
        // owner the setter expects.
        p->Set(type.Upcast(object, *p->owner), v);
      } catch (const std::exception& e) {
        engine::Debug::LogError("property :" + std::string(name) + "\n" + engine::ExceptionText(e));
      }
    }
  }
};

}  // namespace

// Properties are read, and enumerations are objects with a value__ member. The style is a static
// built on first use, so the reference stays valid for the Reader that keeps it.
const Style& JsonUtilsStyle() {
  static const Style style{.properties = true,
                           .derived_fields_first = true,
                           .enums = EnumForm::ValueObject,
                           .escape = json_text::Escape::Ascii,
                           .skip_marker = kNotJsonSerialized,
                           .marker_stops_reading = false,
                           .null_members = false,
                           .dictionaries = true};
  return style;
}

const Style& MessageStyle() {
  static const Style style = [] {
    // Starts from a copy of the JsonUtils style, so a change there carries over to this one, apart
    // from the enumeration form.
    Style s = JsonUtilsStyle();
    s.enums = EnumForm::Name;
    return s;
  }();
  return style;
}

// The narrowest of the styles when reading: properties, map fields and marked fields are all
// passed over, which leaves public fields that can be written.
const Style& EngineStyle() {
  static const Style style{.properties = false,
                           .derived_fields_first = false,
                           .enums = EnumForm::Number,
                           .escape = json_text::Escape::Minimal,
                           .skip_marker = kNonSerialized,
                           .marker_stops_reading = true,
                           .null_members = false,
                           .dictionaries = false};
  return style;
}

// Reads the same set of members as the JsonUtils style, but takes enumerations as a number or a
// member name instead of an object.
const Style& PackageStyle() {
  static const Style style{.properties = true,
                           .derived_fields_first = false,
                           .enums = EnumForm::Number,
                           .escape = json_text::Escape::Minimal,
                           .skip_marker = kNotJsonSerialized,
                           .marker_stops_reading = false,
                           .null_members = true,
                           .dictionaries = true};
  return style;
}

// Values are written as the walk reaches them, so an exception leaves the object partly filled. A
// caller that needs all or nothing should read into a temporary.
void Read(const json::value& json, void* object, const TypeInfo& type, const Style& style) {
  Reader reader{style};
  reader.Into(json, object, type);
}

json::value Parse(std::string_view text) {
  json::parse_options options;
  // The depth limit also bounds the recursion of Reader and ToValueTree over the parsed tree.
  // Deeper nesting is reported as invalid JSON.
  options.max_depth = 256;
  std::error_code ec;
  json::value v = json::parse(json::string_view(text.data(), text.size()), ec, {}, options);
  if (ec) throw Exception("Invalid JSON: " + ec.message());
  return v;
}

// Copies the JSON into generic Values with no target type, level by level. A null becomes an empty
// Value and keeps its place in an array or its name in an object.
Value ToValueTree(const json::value& json) {
  switch (json.kind()) {
    case json::kind::null: return {};
    case json::kind::bool_: return Value(json.get_bool());
    case json::kind::int64: return Value(json.get_int64());
    case json::kind::uint64: return Value(json.get_uint64());
    case json::kind::double_: return Value(json.get_double());
    case json::kind::string: return Value(std::string(json.get_string()));
    case json::kind::array: {
      JsonArray list;
      list.reserve(json.get_array().size());
      for (const auto& item : json.get_array()) list.push_back(ToValueTree(item));
      return Value(std::move(list));
    }
    case json::kind::object: {
      JsonObject map;
      for (const auto& member : json.get_object()) map[std::string(member.key())] = ToValueTree(member.value());
      return Value(std::move(map));
    }
  }
  return {};
}

// These names appear in the text of Fail, and so in the exceptions callers see.
std::string_view KindName(const json::value& json) {
  switch (json.kind()) {
    case json::kind::null: return "null";
    case json::kind::bool_: return "Boolean";
    case json::kind::int64: return "Int64";
    case json::kind::uint64: return "UInt64";
    case json::kind::double_: return "Double";
    case json::kind::string: return "String";
    case json::kind::array: return "JsonArray";
    case json::kind::object: return "JsonObject";
  }
  return "?";
}

// Stores a scalar in an integer or enumeration of the size and sign given by type. The range is
// checked before WriteInteger, so an oversized number throws instead of being cut down.
void ConvertInteger(const json::value& json, void* object, const TypeInfo& type) {
  switch (json.kind()) {
    case json::kind::int64: {
      const std::int64_t v = json.get_int64();
      if (!InRange(v, type)) Fail(type, json, "Value was either too large or too small for " + type.name);
      type.WriteInteger(object, v);
      return;
    }
    case json::kind::uint64: {
      const std::uint64_t v = json.get_uint64();
      // The parser uses this kind for whole numbers above the int64 maximum, which only an
      // unsigned 8-byte type can hold.
      if (type.is_signed || type.int_size != 8) Fail(type, json, "Value was either too large or too small for " + type.name);
      // WriteInteger takes an int64, so the bits travel in signed form: 18446744073709551615 is
      // passed as -1.
      type.WriteInteger(object, static_cast<std::int64_t>(v));
      return;
    }
    case json::kind::double_: {
      // The standard conversion rounds to the nearest integer, halves to even (2.5 -> 2, 3.5 -> 4).
      const double v = std::nearbyint(json.get_double());
      // The check follows the rounding, so for an unsigned byte 255.4 becomes 255 and fits, while
      // 255.5 becomes 256 and throws.
      if (!std::isfinite(v) || !InRange(v, type)) {
        Fail(type, json, "Value was either too large or too small for " + type.name);
      }
      // From 2 to the 63rd upwards a direct cast to int64 would be undefined, so the value goes
      // through uint64 first.
      if (!type.is_signed && v >= std::ldexp(1.0, 63)) {
        type.WriteInteger(object, static_cast<std::int64_t>(static_cast<std::uint64_t>(v)));
      } else {
        type.WriteInteger(object, static_cast<std::int64_t>(v));
      }
      return;
    }
    case json::kind::bool_: type.WriteInteger(object, json.get_bool() ? 1 : 0); return;
    case json::kind::string: {
      std::string_view s = json.get_string();
      std::int64_t i = 0;
      // Integer forms are tried before double to keep large numbers exact: "9007199254740993"
      // would lose its last digit as a double. "1e3" fails both integer forms and reaches 1000
      // through the double. Each retry passes a number, so the recursion goes one level deep.
      if (FromText(s, i)) {
        ConvertInteger(json::value(i), object, type);
        return;
      }
      std::uint64_t u = 0;
      if (FromText(s, u)) {
        ConvertInteger(json::value(u), object, type);
        return;
      }
      double d = 0;
      if (FromText(s, d)) {
        ConvertInteger(json::value(d), object, type);
        return;
      }
      break;
    }
    default: break;
  }
  Fail(type, json);
}

// Turns a reflected scalar into a JSON value, so that a caller holding a Value can use the same
// conversions as parsed text. Empty Values, lists, maps and classes give nullopt.
std::optional<json::value> ScalarAsJson(const Value& value) {
  if (value.Empty()) return std::nullopt;
  const TypeInfo& t = *value.Type();
  switch (t.kind) {
    case TypeKind::Bool: return json::value(value.As<bool>());
    case TypeKind::Int:
    case TypeKind::Enum: {
      const std::int64_t v = t.ReadInteger(value.Data());
      // ReadInteger returns the bits as int64, so a large unsigned 8-byte value looks negative
      // until it is cast back here.
      if (!t.is_signed && t.int_size == 8) return json::value(static_cast<std::uint64_t>(v));
      return json::value(v);
    }
    case TypeKind::Float: return json::value(static_cast<double>(value.As<float>()));
    case TypeKind::Double: return json::value(value.As<double>());
    case TypeKind::String: return json::value(json::string_view(value.As<std::string>()));
    default: return std::nullopt;
  }
}

}  // namespace core::json_reflect
