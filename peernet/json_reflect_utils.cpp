/*
 * Converts between described objects and JSON text through a Boost.JSON tree, in two recursive
 * halves that switch on the kind of the type. For writing, ToTree builds the tree, with
 * ClassToTree for members, and Write turns it into text. For reading, the text is parsed first and
 * ReadInto fills an object that already exists, with ReadClass for members; a false result makes
 * lists, optionals and pointers take back the slot they had prepared. Errors travel as exceptions:
 * those of a property stop at that property, ToJson and FromJson log the others, and the
 * single-shape functions pass them on.
 */
#include "peernet/json_reflect_utils.h"

#include <boost/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "engine/base/log.h"
#include "engine/reflect/ordered_map.h"

namespace peernet {
namespace json = boost::json;
using engine::TypeInfo;
using engine::TypeKind;

namespace {

// --- writing -----------------------------------------------------------------------------------------

std::optional<json::value> ToTree(const TypeInfo& type, const void* object);

// The null made for a non-finite number is still a value to ClassToTree, which stores it, while
// lists and maps drop it: the list {1, NaN, 2} becomes [1,2].
json::value FloatValue(double v, bool isFloat) {
  if (!std::isfinite(v)) return nullptr;  // JSON has no infinities or NaN
  if (isFloat) {
    // The float's own shortest text, so 0.1f is written 0.1 and not 0.10000000149.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
    double d = 0;
    // Write prints doubles only, so the short text is turned into the double nearest to it;
    // returning v itself would bring the extra digits back.
    std::from_chars(buf, end, d);
    return d;
  }
  return v;
}

// Builds the object from fields first and properties after them. Both store through out[name], so
// a name met twice keeps its first position and takes the later value.
std::optional<json::value> ClassToTree(const TypeInfo& type, const void* object) {
  json::object out;
  for (const engine::FieldInfo* field : type.FieldsDerivedFirst()) {
    if (field->access != engine::Access::Public) continue;
    const TypeInfo& ft = field->type();
    if (ft.kind == TypeKind::Callback || field->HasAttribute(JsonReflectUtils::kNotJsonSerialized)) continue;
    const void* at = field->Address(object);
    // A null field writes no member; a value that gives nothing is stored as null.
    if (ft.kind == TypeKind::Optional && !ft.optional->has(at)) continue;
    if (ft.kind == TypeKind::Pointer && ft.pointer->get(at).address == nullptr) continue;
    if (ft.kind == TypeKind::Object && static_cast<const engine::Value*>(at)->Empty()) continue;
    auto v = ToTree(ft, at);
    // No tree at this point means the field holds something that cannot be written, such as a
    // pointer to an opaque object; the earlier checks have already skipped plain nulls.
    out[field->name] = v ? std::move(*v) : json::value(nullptr);
  }
  for (const engine::PropertyInfo* p : type.AllProperties()) {
    if (!p->CanRead() || !p->CanWrite() || p->type().kind == TypeKind::Callback) continue;
    // The try block sits inside the loop so that a getter that throws costs only its own property
    // and the rest of the object is still written.
    try {
      // The getter expects the address of the class that declares the property, which can differ
      // from the address of the whole object when that class is a base.
      const void* owner = type.Upcast(const_cast<void*>(object), *p->owner);
      engine::Value v = p->Get(owner);
      if (v.Empty()) continue;
      auto tree = ToTree(*v.Type(), v.Data());
      out[p->name] = tree ? std::move(*tree) : json::value(nullptr);
    } catch (const std::exception& e) {
      engine::Debug::LogError("property :" + p->name + "\n" + engine::ExceptionText(e));
    }
  }
  return json::value(std::move(out));
}

// Member names must be strings, so other keys use their JSON text: the integer 7 becomes "7".
// JsonToDictionary uses the same function, so its key texts match those written for maps.
std::string KeyText(const json::value& key) {
  if (key.is_string()) return std::string(key.as_string());
  return json::serialize(key);
}

std::optional<json::value> ToTree(const TypeInfo& type, const void* object) {
  switch (type.kind) {
    case TypeKind::Void:
    case TypeKind::Callback:
    case TypeKind::Opaque:  // never looked into
      return std::nullopt;
    case TypeKind::Bool:
      return json::value(*static_cast<const bool*>(object));
    case TypeKind::Int:
    case TypeKind::Enum: {
      const std::int64_t v = type.ReadInteger(object);
      // ReadInteger returns a signed 64-bit number, so a large unsigned value arrives negative.
      // The cast restores it: -1 becomes 18446744073709551615. Narrower unsigned types fit in the
      // signed range and need no cast.
      if (!type.is_signed && type.int_size == 8) return json::value(static_cast<std::uint64_t>(v));
      return json::value(v);
    }
    case TypeKind::Float:
      return FloatValue(*static_cast<const float*>(object), true);
    case TypeKind::Double:
      return FloatValue(*static_cast<const double*>(object), false);
    case TypeKind::String:
      return json::value(*static_cast<const std::string*>(object));
    case TypeKind::List: {
      json::array out;
      const TypeInfo& et = type.element();
      const std::size_t n = type.list->size(object);
      for (std::size_t i = 0; i < n; ++i) {
        void* at = type.list->at(const_cast<void*>(object), i);
        std::optional<json::value> v;
        if (at != nullptr) {
          v = ToTree(et, at);
        } else {
          engine::Value copy = type.list->get(object, i);  // vector<bool>: no element addresses
          v = ToTree(*copy.Type(), copy.Data());
        }
        // Dropping nulls closes the gap, so later elements move down and positions in the JSON may
        // differ from those in the list.
        if (v && !v->is_null()) out.push_back(std::move(*v));
      }
      return json::value(std::move(out));
    }
    case TypeKind::Map: {
      json::object out;
      const TypeInfo& kt = type.key();
      const TypeInfo& vt = type.element();
      type.map->for_each(const_cast<void*>(object), [&](const void* key, void* value) {
        auto k = ToTree(kt, key);
        auto v = ToTree(vt, value);
        // Both halves must give something before the entry is made. Keys that differ in the map
        // but share one text end up in one member, holding the last value visited.
        if (k && !k->is_null() && v && !v->is_null()) out[KeyText(*k)] = std::move(*v);
      });
      return json::value(std::move(out));
    }
    case TypeKind::Optional: {
      const void* at = type.optional->value(const_cast<void*>(object));
      if (at == nullptr) return std::nullopt;
      return ToTree(type.element(), at);
    }
    case TypeKind::Pointer: {
      const engine::Pointee p = type.pointer->get(object);
      if (p.address == nullptr) return std::nullopt;
      // The type comes with the address from the pointer accessor and is used in place of the
      // declared element type. Reading has no such information and creates the declared type.
      return ToTree(*p.type, p.address);
    }
    case TypeKind::Object: {
      const auto& v = *static_cast<const engine::Value*>(object);
      if (v.Empty()) return std::nullopt;
      return ToTree(*v.Type(), v.Data());
    }
    case TypeKind::Class:
      return ClassToTree(type, object);
  }
  return std::nullopt;
}

void AppendEscaped(std::string& out, std::string_view s) {
  out.push_back('"');
  for (char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          static constexpr char kHex[] = "0123456789abcdef";
          out += "\\u00";
          out.push_back(kHex[(c >> 4) & 15]);
          out.push_back(kHex[c & 15]);
        } else {
          out.push_back(c);  // UTF-8 passes as it is
        }
    }
  }
  out.push_back('"');
}

// The JSON text of a tree: compact, members in their order, numbers in their shortest exact form.
void Write(std::string& out, const json::value& v) {
  switch (v.kind()) {
    case json::kind::null: out += "null"; break;
    case json::kind::bool_: out += v.get_bool() ? "true" : "false"; break;
    case json::kind::int64: out += std::to_string(v.get_int64()); break;
    case json::kind::uint64: out += std::to_string(v.get_uint64()); break;
    case json::kind::double_: {
      char buf[32];
      // The shortest exact form of a double needs at most 24 characters, so 32 are enough. A whole
      // number loses its fraction: 2.0 is written as 2 and parses back as an integer, which
      // DoubleOf accepts.
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v.get_double());
      out.append(buf, end);
      break;
    }
    case json::kind::string: AppendEscaped(out, v.get_string()); break;
    case json::kind::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& e : v.get_array()) {
        if (!first) out.push_back(',');
        first = false;
        Write(out, e);
      }
      out.push_back(']');
      break;
    }
    case json::kind::object: {
      out.push_back('{');
      bool first = true;
      for (const auto& m : v.get_object()) {
        if (!first) out.push_back(',');
        first = false;
        AppendEscaped(out, m.key());
        out.push_back(':');
        Write(out, m.value());
      }
      out.push_back('}');
      break;
    }
  }
}

// --- reading -----------------------------------------------------------------------------------------

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

std::string JsonKindName(const json::value& v) {
  switch (v.kind()) {
    case json::kind::null: return "null";
    case json::kind::bool_: return "bool";
    case json::kind::int64:
    case json::kind::uint64: return "integer";
    case json::kind::double_: return "number";
    case json::kind::string: return "string";
    case json::kind::array: return "array";
    case json::kind::object: return "object";
  }
  return "?";
}

// Names the target type and the JSON kind but not the value itself. Because it never returns,
// callers can end a branch with it and need no return statement after it.
[[noreturn]] void CannotConvert(const json::value& v, const TypeInfo& type) {
  Fail("无法转换类型， type：" + type.full_name + "  valueType: " + JsonKindName(v));
}

// The integer in a JSON scalar, checked against the target's width.
std::int64_t IntegerOf(const json::value& v, const TypeInfo& type) {
  // The value is gathered in two forms: s holds it when negative is set, u holds it otherwise. One
  // signed variable could not cover the upper half of the unsigned 64-bit range.
  const bool isSigned = type.is_signed;
  const int bits = type.int_size * 8;
  std::int64_t s = 0;
  std::uint64_t u = 0;
  bool negative = false;
  if (v.is_int64()) {
    s = v.get_int64();
    negative = s < 0;
    u = static_cast<std::uint64_t>(s);
  } else if (v.is_uint64()) {
    u = v.get_uint64();
  } else if (v.is_double()) {
    // Fractions are rounded, not refused; in the default rounding mode halves go to the even
    // neighbour, so 2.5 gives 2 and 3.5 gives 4. A value of -0.4 becomes negative zero, which is
    // not below 0, and so is accepted as 0 even for unsigned targets.
    const double d = std::nearbyint(v.get_double());
    // The limits are -2^63 and 2^64, the upper one excluded. The check must come before the casts
    // below, since converting a double outside the integer's range is undefined behaviour.
    if (!std::isfinite(d) || d < -9.2233720368547758e18 || d >= 1.8446744073709552e19) CannotConvert(v, type);
    if (d < 0) {
      s = static_cast<std::int64_t>(d);
      negative = true;
      u = static_cast<std::uint64_t>(s);
    } else {
      u = static_cast<std::uint64_t>(d);
    }
  } else if (v.is_string()) {
    const auto& str = v.get_string();
    // The sign picks the parser, as the unsigned one takes no minus. The whole string must be used
    // up, so "12 " and "+5" fail, and so does an empty string.
    if (!str.empty() && str[0] == '-') {
      auto [p, ec] = std::from_chars(str.data(), str.data() + str.size(), s);
      if (ec != std::errc() || p != str.data() + str.size()) CannotConvert(v, type);
      negative = true;
      u = static_cast<std::uint64_t>(s);
    } else {
      auto [p, ec] = std::from_chars(str.data(), str.data() + str.size(), u);
      if (ec != std::errc() || p != str.data() + str.size()) CannotConvert(v, type);
    }
  } else if (v.is_bool()) {
    u = v.get_bool() ? 1 : 0;
  } else {
    CannotConvert(v, type);
  }
  if (negative) {
    if (!isSigned) CannotConvert(v, type);
    // For 8 bits this is -(1 << 7) = -128. The 64-bit case is separate because its limit cannot be
    // formed by negating a shifted int64.
    const std::int64_t min = bits == 64 ? std::numeric_limits<std::int64_t>::min() : -(std::int64_t{1} << (bits - 1));
    if (s < min) CannotConvert(v, type);
    return s;
  }
  // For 8 bits the limit is 127 when signed and 255 when unsigned, so 300 is refused instead of
  // being cut to 44. Full width again needs its own case, since shifting a 64-bit number by 64 is
  // undefined.
  const std::uint64_t max = isSigned ? (bits == 64 ? static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                                                   : (std::uint64_t{1} << (bits - 1)) - 1)
                                     : (bits == 64 ? std::numeric_limits<std::uint64_t>::max()
                                                   : (std::uint64_t{1} << bits) - 1);
  if (u > max) CannotConvert(v, type);
  // An unsigned 64-bit value above the signed maximum turns negative here with its bits kept;
  // ToTree casts it back when writing.
  return static_cast<std::int64_t>(u);
}

// Takes numbers and strings that are numbers from end to end, but no booleans. Integers beyond
// 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
double DoubleOf(const json::value& v, const TypeInfo& type) {
  if (v.is_double()) return v.get_double();
  if (v.is_int64()) return static_cast<double>(v.get_int64());
  if (v.is_uint64()) return static_cast<double>(v.get_uint64());
  if (v.is_string()) {
    const auto& str = v.get_string();
    double d = 0;
    auto [p, ec] = std::from_chars(str.data(), str.data() + str.size(), d);
    if (ec != std::errc() || p != str.data() + str.size()) CannotConvert(v, type);
    return d;
  }
  CannotConvert(v, type);
}

bool ReadInto(const json::value& v, const TypeInfo& type, void* at);

// Sets the object at `at` to its type's zero value (what JSON null does to a member).
void ResetToDefault(const TypeInfo& type, void* at) {
  // A type that has no default instance or no copy assignment is left with the value it already
  // had.
  engine::Value zero = engine::Value::Default(type);
  if (!zero.Empty() && type.copy_assign) type.copy_assign(at, zero.Data());
}

// Walks the JSON members, not the fields of the type, so whatever the text does not mention keeps
// its value. A field is written in place, while a property is built as a separate value and handed
// to its setter.
void ReadClass(const json::value& v, const TypeInfo& type, void* at) {
  if (!v.is_object()) CannotConvert(v, type);
  for (const auto& member : v.get_object()) {
    const std::string_view name = member.key();
    const engine::FieldInfo* field = nullptr;
    // The loop has no break, so of several matching fields the last one is used. A read-only or
    // non-public field does not match, and the name then goes on to the property lookup.
    for (const auto& f : type.Fields())
      if (f.name == name && f.access == engine::Access::Public && !f.read_only) field = &f;
    if (field != nullptr) {
      const TypeInfo& ft = field->type();
      void* fat = field->Address(at);
      if (member.value().is_null()) {
        ResetToDefault(ft, fat);
      } else if (!ReadInto(member.value(), ft, fat)) {
        // False means that nothing could be made of the value, so the field gets the same
        // treatment as for null and keeps no partly filled state.
        ResetToDefault(ft, fat);
      }
      continue;
    }
    const engine::PropertyInfo* p = type.FindProperty(name);
    if (p == nullptr || !p->CanRead() || !p->CanWrite() || p->type().kind == TypeKind::Callback) continue;
    try {
      const TypeInfo& pt = p->type();
      engine::Value value = engine::Value::Default(pt);
      if (value.Empty()) Fail("no default value of " + pt.full_name);
      // A null member skips the read, so the setter receives the default value. When the read
      // throws, Set is never reached and the property stays as it was.
      if (!member.value().is_null()) ReadInto(member.value(), pt, value.Data());
      p->Set(type.Upcast(at, *p->owner), value);
    } catch (const std::exception& e) {
      engine::Debug::LogError("property :" + std::string(name) + "\n" + engine::ExceptionText(e));
    }
  }
}

// Reads `v` into the existing object of `type` at `at`. False when the result is null (JSON null, or
// a type the mapper cannot make); throws on a conversion error.
bool ReadInto(const json::value& v, const TypeInfo& type, void* at) {
  if (v.is_null()) return false;
  switch (type.kind) {
    case TypeKind::Void:
    case TypeKind::Callback:
    case TypeKind::Opaque:
      return false;
    case TypeKind::Bool:
      if (v.is_bool()) *static_cast<bool*>(at) = v.get_bool();
      else if (v.is_string() && (v.get_string() == "true" || v.get_string() == "True")) *static_cast<bool*>(at) = true;
      else if (v.is_string() && (v.get_string() == "false" || v.get_string() == "False")) *static_cast<bool*>(at) = false;
      else if (v.is_int64() || v.is_uint64() || v.is_double()) *static_cast<bool*>(at) = DoubleOf(v, type) != 0;
      else CannotConvert(v, type);
      return true;
    case TypeKind::Enum:
      if (v.is_string()) {
        // A member name is tried first. Other strings fall through to IntegerOf, so "3" works as a
        // number while an unknown name throws. The number is checked against the width of the
        // type, not against the declared members.
        if (const engine::EnumMember* m = type.FindEnumMember(std::string_view(v.get_string()))) {
          type.WriteInteger(at, m->value);
          return true;
        }
      }
      type.WriteInteger(at, IntegerOf(v, type));
      return true;
    case TypeKind::Int:
      type.WriteInteger(at, IntegerOf(v, type));
      return true;
    case TypeKind::Float:
      *static_cast<float*>(at) = static_cast<float>(DoubleOf(v, type));
      return true;
    case TypeKind::Double:
      *static_cast<double*>(at) = DoubleOf(v, type);
      return true;
    case TypeKind::String:
      if (v.is_string()) *static_cast<std::string*>(at) = std::string(v.get_string());
      else if (v.is_array() || v.is_object()) CannotConvert(v, type);
      else {
        std::string text;
        // Numbers and booleans become their JSON text: 12 gives "12" and true gives "true".
        Write(text, v);
        *static_cast<std::string*>(at) = std::move(text);
      }
      return true;
    case TypeKind::List: {
      type.list->clear(at);
      if (!v.is_array()) return true;  // anything but an array leaves the list empty
      const TypeInfo& et = type.element();
      for (const auto& e : v.get_array()) {
        if (e.is_null()) continue;  // null elements are dropped
        // The index is taken before the append so that, if the element reads as nothing, resizing
        // to it removes exactly the slot just added.
        const std::size_t index = type.list->size(at);
        void* eat = type.list->append(at);
        if (eat == nullptr) {  // vector<bool>
          engine::Value item = engine::Value::Default(et);
          if (ReadInto(e, et, item.Data())) type.list->set(at, index, item);
          else type.list->resize(at, index);
        } else if (!ReadInto(e, et, eat)) {
          type.list->resize(at, index);
        }
      }
      return true;
    }
    case TypeKind::Map: {
      type.map->clear(at);
      if (!v.is_object()) return true;
      const TypeInfo& kt = type.key();
      const TypeInfo& vt = type.element();
      for (const auto& member : v.get_object()) {
        engine::Value key = engine::Value::Default(kt);
        // The member name is wrapped as a JSON string and read like any value, so an integer key
        // "7" goes through the string branch of IntegerOf.
        if (key.Empty() || !ReadInto(json::value(member.key()), kt, key.Data())) Fail("a map key converts to null");
        // Names that differ as text can convert to one key: for integer keys "1" and "01" are both
        // 1, and the second one throws.
        if (type.map->find(at, key.Data()) != nullptr) Fail("repeated map key " + std::string(member.key()));
        void* vat = type.map->find_or_insert(at, key.Data());
        // A null value still leaves its key in the map, with the value that find_or_insert gave
        // the new entry.
        if (!member.value().is_null()) ReadInto(member.value(), vt, vat);
      }
      return true;
    }
    case TypeKind::Optional: {
      // The element must exist before it can be read into, so it is created first and removed
      // again if nothing was read.
      void* eat = type.optional->emplace(at);
      if (!ReadInto(v, type.element(), eat)) {
        type.optional->reset(at);
        return false;
      }
      return true;
    }
    case TypeKind::Pointer: {
      const TypeInfo& pt = type.element();
      // Returning false before the pointer is touched lets the caller decide; ReadClass then
      // resets the field to its default.
      if (!pt.Creatable()) return false;
      void* pat = type.pointer->reset_to(at, pt);
      if (!ReadInto(v, pt, pat)) {
        type.pointer->reset(at);
        return false;
      }
      return true;
    }
    case TypeKind::Object: {
      auto& out = *static_cast<engine::Value*>(at);
      if (v.is_bool()) out = v.get_bool();
      else if (v.is_int64()) out = v.get_int64();
      else if (v.is_uint64()) out = v.get_uint64();
      else if (v.is_double()) out = v.get_double();
      else if (v.is_string()) out = std::string(v.get_string());
      else return false;  // a nested tree has no type to be read as
      return true;
    }
    case TypeKind::Class:
      ReadClass(v, type, at);
      return true;
  }
  return false;
}

// The reading functions recurse as the tree nests, so the depth limit given to the parser also
// bounds their use of the stack. Text nested deeper makes the parser throw.
json::value ParseBounded(std::string_view text) {
  json::parse_options options;
  options.max_depth = JsonReflectUtils::kMaxDepth;
  return json::parse(text, {}, options);
}

// The JSON text of `data`, which must be of kind `kind`.
std::string WriteShape(const engine::Value& data, TypeKind kind, std::string_view what) {
  // The emptiness test has to come first, because the type of an empty Value must not be followed.
  // The kind is compared as it stands: a pointer to a class does not pass as a class.
  if (data.Empty() || data.Type()->kind != kind)
    Fail(std::string(what) + ": ->" + std::string(data.TypeName()) + "<- is not of that shape");
  auto tree = ToTree(*data.Type(), data.Data());
  std::string out;
  if (tree) Write(out, *tree);
  return out;
}

// An object of `type` read from `v`; empty for JSON null and for what reads as nothing.
engine::Value ReadValue(const json::value& v, const TypeInfo& type) {
  engine::Value out = engine::Value::Default(type);
  // An untyped target has no default instance. In that case out itself serves as the engine::Value
  // to fill, and it stays empty when the JSON is an array or an object.
  if (out.Empty()) {
    if (type.kind != TypeKind::Object) Fail("no default value of " + type.full_name);
    ReadInto(v, type, &out);  // engine::Value itself: the value read is held directly
    return out;
  }
  if (!ReadInto(v, type, out.Data())) return {};
  return out;
}

// Anything but an array gives a Value holding an empty vector, which callers can tell from the
// empty Value returned for JSON null.
engine::Value ReadErasedList(const json::value& tree, const TypeInfo& itemType) {
  std::vector<engine::Value> items;
  if (tree.is_array()) {
    for (const auto& e : tree.get_array()) {
      engine::Value item = e.is_null() ? engine::Value() : ReadValue(e, itemType);
      if (!item.Empty()) items.push_back(std::move(item));
    }
  }
  return engine::Value(std::move(items));
}

}  // namespace

std::string JsonReflectUtils::ListToJson(const engine::Value& datas) { return WriteShape(datas, TypeKind::List, "ListToJson"); }
std::string JsonReflectUtils::ArrayToJson(const engine::Value& datas) { return WriteShape(datas, TypeKind::List, "ArrayToJson"); }
std::string JsonReflectUtils::ClassOrStructToJson(const engine::Value& data) {
  return WriteShape(data, TypeKind::Class, "ClassOrStructToJson");
}
std::string JsonReflectUtils::DictionaryToJson(const engine::Value& data) {
  return WriteShape(data, TypeKind::Map, "DictionaryToJson");
}

engine::Value JsonReflectUtils::JsonToList(std::string_view text, const TypeInfo& itemType) {
  if (text.empty()) return {};
  const json::value tree = ParseBounded(text);
  if (tree.is_null()) return {};
  return ReadErasedList(tree, itemType);
}

// Differs from JsonToList in having no test for empty text, which therefore reaches the parser and
// throws.
engine::Value JsonReflectUtils::JsonToArray(std::string_view text, const TypeInfo& itemType) {
  const json::value tree = ParseBounded(text);
  if (tree.is_null()) return {};
  return ReadErasedList(tree, itemType);
}

engine::Value JsonReflectUtils::JsonToClassOrStruct(std::string_view text, const TypeInfo& type) {
  if (text.empty()) return {};
  const json::value tree = ParseBounded(text);
  if (tree.is_null()) return {};
  // Checked before ReadValue, which would otherwise accept arrays or scalars whenever the given
  // type is not a class.
  if (!tree.is_object()) CannotConvert(tree, type);
  return ReadValue(tree, type);
}

engine::Value JsonReflectUtils::JsonToDictionary(std::string_view text, const TypeInfo& keyType,
                                                 const TypeInfo& valueType) {
  const json::value tree = ParseBounded(text);
  if (tree.is_null()) return {};
  engine::OrderedMap<std::string, engine::Value> out;
  if (tree.is_object()) {
    for (const auto& member : tree.get_object()) {
      const engine::Value key = ReadValue(json::value(member.key()), keyType);
      if (key.Empty()) Fail("a map key converts to null");
      // The converted key is written back to text to get one spelling per key. With integer keys
      // "007" becomes "7", so it collides with a member named "7".
      const auto keyTree = ToTree(*key.Type(), key.Data());
      if (!keyTree || keyTree->is_null()) Fail("a map key converts to null");
      std::string keyText = KeyText(*keyTree);
      if (out.find(keyText) != out.end()) Fail("repeated map key " + keyText);
      // A null value keeps its key with an empty Value, whereas ReadErasedList drops null
      // elements.
      out[std::move(keyText)] = member.value().is_null() ? engine::Value() : ReadValue(member.value(), valueType);
    }
  }
  return engine::Value(std::move(out));
}

std::optional<std::string> JsonReflectUtils::ToJson(const engine::Value& data) {
  if (data.Empty()) return std::string();
  return ToJson(*data.Type(), data.Data());
}

std::optional<std::string> JsonReflectUtils::ToJson(const TypeInfo& type, const void* object) {
  try {
    auto tree = ToTree(type, object);
    // No tree gives an empty string, but a tree that holds null is written: an empty optional
    // gives "", and a lone NaN gives "null".
    if (!tree) return std::string();
    std::string out;
    Write(out, *tree);
    return out;
  } catch (const std::exception& e) {
    engine::Debug::LogError(engine::ExceptionText(e));
    return std::nullopt;
  }
}

engine::Value JsonReflectUtils::FromJson(const TypeInfo& type, std::string_view text, bool echoInput) {
  try {
    json::parse_options options;
    options.max_depth = kMaxDepth;
    json::value tree = json::parse(text, {}, options);
    if (tree.is_null()) return {};
    engine::Value out = engine::Value::Default(type);
    // A type without a default instance ends here with an empty result and no log entry, whereas
    // ReadValue throws for it unless it is the untyped kind.
    if (out.Empty()) return {};
    if (!ReadInto(tree, type, out.Data())) return {};
    return out;
  } catch (const std::exception& e) {
    const std::string error = engine::ExceptionText(e);
    engine::Debug::LogError(echoInput ? "Json:" + std::string(text) + "\n" + error : "Json:\n" + error);
    return {};
  }
}

}  // namespace peernet
