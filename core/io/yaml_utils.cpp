/*
 * Converts reflected objects to and from YAML, and YAML text to and from JSON text, using
 * yaml-cpp. The object side is driven by engine::TypeInfo: Emit walks a live object and writes it,
 * and ReadInto walks a parsed node and fills an object that already exists. The text side works on
 * the bare node graph, with WriteJson and EmitGeneric as its two writers. Text comes in through
 * Parse, which runs CheckNesting before yaml-cpp sees it, and the recursive readers of the graph
 * count their depth against kMaxDepth. No state is kept between calls.
 */
#include "core/io/yaml_utils.h"

#include <yaml-cpp/yaml.h>

#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace core {

namespace {

using engine::TypeInfo;
using engine::TypeKind;

// NaN and the infinities get their YAML spellings, which ReadDouble recognises. Other values use
// std::to_chars, which gives the shortest text that reads back as the same double and ignores the
// locale. The longest such text has 24 characters, so the buffer of 32 suffices and the error code
// can be ignored.
std::string NumberText(double value) {
  if (std::isnan(value)) return ".nan";
  if (std::isinf(value)) return value > 0 ? ".inf" : "-.inf";
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;
  return std::string(buffer, end);
}
// A separate overload keeps float text short: 0.1f gives "0.1" here, while widening it to double
// first would give "0.10000000149011612".
std::string NumberText(float value) {
  if (std::isnan(value) || std::isinf(value)) return NumberText(static_cast<double>(value));
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;
  return std::string(buffer, end);
}


// Mapping keys are written as one scalar, so only strings, booleans, integers and enums are
// accepted. An enum value without a named member falls back to its number, which ReadInto can read
// back.
std::string KeyText(const TypeInfo& type, const void* key) {
  switch (type.kind) {
    case TypeKind::String: return *static_cast<const std::string*>(key);
    case TypeKind::Bool: return type.ReadInteger(key) ? "true" : "false";
    // ReadInteger hands back 64 signed bits for every integer type. An unsigned 64-bit maximum
    // arrives as -1 and needs the cast to print as 18446744073709551615.
    case TypeKind::Int: return type.is_signed ? std::to_string(type.ReadInteger(key))
                                              : std::to_string(static_cast<std::uint64_t>(type.ReadInteger(key)));
    case TypeKind::Enum: {
      std::int64_t v = type.ReadInteger(key);
      if (const auto* m = type.FindEnumMember(v)) return m->name;
      return std::to_string(v);
    }
    default: throw DataError("YAML: a dictionary key of type " + type.full_name + " cannot be written");
  }
}

// The caller must already know that the object holds a value, because the Optional, Pointer and
// Object branches open their content without a test. ToYaml checks this for the root, and the
// list, map and class branches check their parts before recursing.
void Emit(YAML::Emitter& out, const TypeInfo& type, const void* object) {
  switch (type.kind) {
    case TypeKind::Bool: out << (type.ReadInteger(object) != 0); return;
    case TypeKind::Int:
      if (type.is_signed) {
        out << static_cast<long long>(type.ReadInteger(object));
      } else {
        out << static_cast<unsigned long long>(type.ReadInteger(object));
      }
      return;
    case TypeKind::Float: out << NumberText(*static_cast<const float*>(object)); return;
    case TypeKind::Double: out << NumberText(*static_cast<const double*>(object)); return;
    case TypeKind::String: out << *static_cast<const std::string*>(object); return;
    case TypeKind::Enum: {
      std::int64_t v = type.ReadInteger(object);
      if (const auto* m = type.FindEnumMember(v)) {
        out << m->name;
      } else {
        out << static_cast<long long>(v);
      }
      return;
    }
    case TypeKind::List: {
      out << YAML::BeginSeq;
      const TypeInfo& element = type.element();
      std::size_t n = type.list->size(object);
      for (std::size_t i = 0; i < n; ++i) {
        void* at = type.list->at(const_cast<void*>(object), i);
        // A vector<bool> packs its elements and has no address to give for one, so the element is
        // copied into a Value and emitted from there.
        if (at == nullptr) {  // vector<bool>
          engine::Value v = type.list->get(object, i);
          Emit(out, element, v.Data());
        } else if (element.HoldsValue(at)) {
          Emit(out, element, at);
        }
      }
      out << YAML::EndSeq;
      return;
    }
    case TypeKind::Map: {
      out << YAML::BeginMap;
      const TypeInfo& key = type.key();
      const TypeInfo& element = type.element();
      type.map->for_each(const_cast<void*>(object), [&](const void* k, void* v) {
        // The test comes before the key is written, since a key already sent to the emitter would
        // need a value to follow it.
        if (!element.HoldsValue(v)) return;
        out << YAML::Key << KeyText(key, k) << YAML::Value;
        Emit(out, element, v);
      });
      out << YAML::EndMap;
      return;
    }
    case TypeKind::Optional: Emit(out, type.element(), type.optional->value(const_cast<void*>(object))); return;
    case TypeKind::Pointer: {
      engine::Pointee p = type.pointer->get(object);
      // The type used is the one reported with the pointee, not type.element(). Reading differs:
      // ReadInto creates the pointee as type.element().
      Emit(out, *p.type, p.address);
      return;
    }
    case TypeKind::Object: {
      const auto& value = *static_cast<const engine::Value*>(object);
      Emit(out, *value.Type(), value.Data());
      return;
    }
    case TypeKind::Class: {
      out << YAML::BeginMap;
      for (const engine::FieldInfo& field : type.fields) {
        // Only public fields are written, matching the access test in ReadInto.
        if (field.access != engine::Access::Public) continue;
        const TypeInfo& ft = field.type();
        const void* at = field.Address(object);
        if (!ft.HoldsValue(at)) continue;
        out << YAML::Key << field.name << YAML::Value;
        Emit(out, ft, at);
      }
      for (const engine::PropertyInfo* property : type.AllProperties()) {
        // A property must be both readable and writable, so that what is written here has a setter
        // to go back through.
        if (!property->CanRead() || !property->CanWrite()) continue;
        // The getter expects a pointer to the class that declares the property, which for an
        // inherited one is a base of `type` and may lie at another address.
        const void* owner = type.Upcast(const_cast<void*>(object), *property->owner);
        engine::Value v = property->Get(owner);
        if (v.Empty() || !v.Type()->HoldsValue(v.Data())) continue;
        out << YAML::Key << property->name << YAML::Value;
        Emit(out, *v.Type(), v.Data());
      }
      out << YAML::EndMap;
      return;
    }
    default: throw DataError("YAML: a value of type " + type.full_name + " cannot be written");
  }
}

// Builds the error for a node whose shape or content does not suit the type. yaml-cpp counts lines
// from zero, hence the + 1.
[[noreturn]] void Misfit(const TypeInfo& type, const YAML::Node& node) {
  std::string what = node.IsScalar() ? "the scalar ->" + node.Scalar() + "<-" : node.IsSequence() ? "a sequence"
                                                                              : node.IsMap()      ? "a mapping"
                                                                                                  : "null";
  YAML::Mark mark = node.Mark();
  throw DataError("YAML: " + what + " does not fit " + type.full_name + " (line " + std::to_string(mark.line + 1) +
                  ")");
}

// The whole scalar must be a decimal integer within the type's range; "12x", "0x10" and "1.0" all
// end in Misfit. Quoted numbers are accepted, since only the scalar's text is looked at.
std::int64_t ReadInt(const TypeInfo& type, const YAML::Node& node) {
  if (!node.IsScalar()) Misfit(type, node);
  const std::string& s = node.Scalar();
  std::string_view text = s;
  // std::from_chars does not accept a leading plus sign, so it is dropped first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (type.is_signed) {
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) Misfit(type, node);
    // For one byte the limit is 1 << 7 = 128, which admits -128 to 127. Eight-byte types skip this
    // test because from_chars has already refused anything beyond 64 bits.
    if (type.int_size < 8) {
      std::int64_t limit = std::int64_t{1} << (type.int_size * 8 - 1);
      if (v < -limit || v >= limit) Misfit(type, node);
    }
    return v;
  }
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) Misfit(type, node);
  // For two bytes the bound is 1 << 16, so 65535 passes and 65536 does not. The size test also
  // guards the shift, as shifting by 64 would be undefined. A negative number has already failed,
  // because from_chars takes no minus sign for an unsigned type.
  if (type.int_size < 8 && v >= (std::uint64_t{1} << (type.int_size * 8))) Misfit(type, node);
  // The bits are passed on as signed, the form WriteInteger takes; KeyText and Emit undo this with
  // a cast when they write.
  return static_cast<std::int64_t>(v);
}

double ReadDouble(const TypeInfo& type, const YAML::Node& node) {
  if (!node.IsScalar()) Misfit(type, node);
  const std::string& s = node.Scalar();
  // YAML's special spellings start with a dot and are unknown to from_chars, so they are matched
  // before the numeric parse.
  if (s == ".nan" || s == ".NaN" || s == ".NAN") return std::numeric_limits<double>::quiet_NaN();
  if (s == ".inf" || s == "+.inf" || s == ".Inf") return std::numeric_limits<double>::infinity();
  if (s == "-.inf" || s == "-.Inf") return -std::numeric_limits<double>::infinity();
  std::string_view text = s;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // A number too large for a double, such as 1e999, sets the error code and is refused instead of
  // becoming infinity.
  if (ec != std::errc() || end != text.data() + text.size()) Misfit(type, node);
  return v;
}

bool ReadBool(const TypeInfo& type, const YAML::Node& node) {
  if (!node.IsScalar()) Misfit(type, node);
  bool v = false;
  // yaml-cpp's own conversion decides, so "yes", "no", "on" and "off" count as booleans here.
  // PlainScalarJson is narrower and treats those words as strings.
  if (!YAML::convert<bool>::decode(node, v)) Misfit(type, node);
  return v;
}

// Shared by ReadInto, WriteJson and EmitGeneric. It is needed besides CheckNesting because aliases
// can make the node graph deeper than the text looks: each anchored list may hold an alias to the
// one before.
constexpr int kMaxDepth = 200;

// Fills an existing object of the given type in place. Null empties strings, lists and maps,
// resets optionals and pointers and leaves a class object unchanged; for booleans, numbers and
// enums it is a Misfit. If an exception is thrown midway, the object stays partly filled.
void ReadInto(const TypeInfo& type, void* object, const YAML::Node& node, int depth) {
  if (depth > kMaxDepth) throw DataError("YAML: nesting too deep");
  switch (type.kind) {
    case TypeKind::Bool:
      type.WriteInteger(object, ReadBool(type, node) ? 1 : 0);
      return;
    case TypeKind::Int: type.WriteInteger(object, ReadInt(type, node)); return;
    case TypeKind::Float: {
      double v = ReadDouble(type, node);
      *static_cast<float*>(object) = static_cast<float>(v);
      return;
    }
    case TypeKind::Double: *static_cast<double*>(object) = ReadDouble(type, node); return;
    case TypeKind::String:
      if (node.IsNull()) {
        static_cast<std::string*>(object)->clear();
      } else if (node.IsScalar()) {
        *static_cast<std::string*>(object) = node.Scalar();
      } else {
        Misfit(type, node);
      }
      return;
    case TypeKind::Enum: {
      if (!node.IsScalar()) Misfit(type, node);
      // A member name is tried first, then a number, the two forms Emit writes. The number must
      // fit the enum's integer type but need not belong to a member.
      if (const auto* m = type.FindEnumMember(node.Scalar())) {
        type.WriteInteger(object, m->value);
      } else {
        type.WriteInteger(object, ReadInt(type, node));
      }
      return;
    }
    case TypeKind::List: {
      type.list->clear(object);
      if (node.IsNull()) return;
      if (!node.IsSequence()) Misfit(type, node);
      const TypeInfo& element = type.element();
      // The list gets its full size before any element is read, so no later growth moves the
      // elements while `at` points into them.
      type.list->resize(object, node.size());
      std::size_t i = 0;
      for (const YAML::Node& item : node) {
        if (void* at = type.list->at(object, i)) {
          ReadInto(element, at, item, depth + 1);
        } else {
          // No address means vector<bool>, as in Emit: the element is read into a temporary and
          // then stored through set.
          engine::Value v = engine::Value::Default(element);
          ReadInto(element, v.Data(), item, depth + 1);
          type.list->set(object, i, v);
        }
        ++i;
      }
      return;
    }
    case TypeKind::Map: {
      type.map->clear(object);
      if (node.IsNull()) return;
      if (!node.IsMap()) Misfit(type, node);
      const TypeInfo& key = type.key();
      const TypeInfo& element = type.element();
      for (const auto& entry : node) {
        // The key is read into a temporary by the same rules as a value of its type, so an enum
        // key may be a name or a number. It has to be complete before the map can look up or
        // create the element for it.
        engine::Value k = engine::Value::Default(key);
        if (k.Empty()) throw DataError("YAML: dictionary keys of type " + key.full_name + " cannot be read");
        ReadInto(key, k.Data(), entry.first, depth + 1);
        ReadInto(element, type.map->find_or_insert(object, k.Data()), entry.second, depth + 1);
      }
      return;
    }
    case TypeKind::Optional:
      if (node.IsNull()) {
        type.optional->reset(object);
      } else {
        ReadInto(type.element(), type.optional->emplace(object), node, depth + 1);
      }
      return;
    case TypeKind::Pointer:
      if (node.IsNull()) {
        type.pointer->reset(object);
      } else {
        ReadInto(type.element(), type.pointer->reset_to(object, type.element()), node, depth + 1);
      }
      return;
    case TypeKind::Class: {
      // Entries are matched by name. Fields and properties the mapping does not mention keep what
      // they had, which under FromYaml is the default, and names the type does not know are
      // ignored.
      if (node.IsNull()) return;
      if (!node.IsMap()) Misfit(type, node);
      for (const auto& entry : node) {
        if (!entry.first.IsScalar()) continue;
        const std::string& name = entry.first.Scalar();
        if (const engine::FieldInfo* field = type.FindField(name); field && field->access == engine::Access::Public) {
          // A read-only field is skipped without an error, and its node is not checked against the
          // field's type.
          if (field->read_only) continue;
          ReadInto(field->type(), field->Address(object), entry.second, depth + 1);
        } else if (const engine::PropertyInfo* property = type.FindProperty(name); property && property->CanWrite()) {
          const TypeInfo& pt = property->type();
          // The setter needs a finished value, so the node is read into a fresh default first. A
          // partial mapping for a property therefore starts from the type's defaults, while a
          // field is read over its current content.
          engine::Value v = engine::Value::Default(pt);
          if (v.Empty()) continue;
          ReadInto(pt, v.Data(), entry.second, depth + 1);
          property->Set(type.Upcast(object, *property->owner), v);
        }
      }
      return;
    }
    default:
      // Values of unknown type, callbacks and engine handles cannot be read from text; they keep their value.
      return;
  }
}

// The YAML parser recurses once per nesting level, so text from outside is first checked for a nesting
// it could not take: open flow brackets, indentation and chains of "- " / "? " indicators on one line.
constexpr int kMaxTextNesting = 256;

// A cheap scan that estimates depth without parsing. Indentation counts one per space and each "-
// " or "? " counts two, so four spaces followed by "- - [" come to 4 + 2 + 2 + 1 = 9. The bracket
// count carries over from line to line, while the line depth starts again at zero.
void CheckNesting(std::string_view text) {
  int flow = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    // The start of a line: indentation, then a run of block indicators.
    int line_depth = 0;
    while (i < text.size() && text[i] == ' ') {
      ++line_depth;
      ++i;
    }
    while (i + 1 < text.size() && (text[i] == '-' || text[i] == '?') && text[i + 1] == ' ') {
      line_depth += 2;
      i += 2;
      while (i < text.size() && text[i] == ' ') ++i;
    }
    for (; i < text.size() && text[i] != '\n'; ++i) {
      char c = text[i];
      if (c == '[' || c == '{') ++flow;
      if ((c == ']' || c == '}') && flow > 0) --flow;
      // Tested at every character, because brackets opened and closed on one line would be back to
      // zero by the test at the line's end.
      if (flow > kMaxTextNesting) throw DataError("YAML: nesting too deep");
    }
    if (line_depth + flow > kMaxTextNesting) throw DataError("YAML: nesting too deep");
    // Steps over the newline. On a last line without one, i ends up past the size, which also ends
    // the loop.
    ++i;
  }
}

// The way in for all text. The nesting check has to come first, since yaml-cpp recurses while
// loading. Its parse errors leave here as DataError.
YAML::Node Parse(std::string_view text) {
  CheckNesting(text);
  try {
    return YAML::Load(std::string(text));
  } catch (const YAML::Exception& e) {
    throw DataError(std::string("YAML: ") + e.what());
  }
}

// A plain scalar as JSON: null, a boolean or a number when it reads as one, else a string.
std::string PlainScalarJson(const std::string& s) {
  if (s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL") return "null";
  if (s == "true" || s == "True" || s == "TRUE") return "true";
  if (s == "false" || s == "False" || s == "FALSE") return "false";
  std::string_view text = s;
  // Reading front() is valid because an empty scalar has already returned "null". JSON allows no
  // leading plus sign, so "+7" comes out as 7.
  if (text.front() == '+') text.remove_prefix(1);
  std::int64_t i = 0;
  // Integers are tried before doubles so that "5" stays 5. An integer beyond 64 bits fails here
  // and goes on to the double branch.
  if (auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), i);
      ec == std::errc() && end == text.data() + text.size()) {
    return std::to_string(i);
  }
  double d = 0;
  // The isfinite test keeps out "nan" and "inf", which from_chars accepts but JSON has no number
  // for; they become strings.
  if (auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
      ec == std::errc() && end == text.data() + text.size() && std::isfinite(d)) {
    std::string out = NumberText(d);
    // Keeps a floating-point number recognisable as one: "5.0" parses to 5, prints as "5" and gets
    // its ".0" back. Text such as "1e+100" already contains an e and stays as it is.
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
  }
  return boost::json::serialize(boost::json::string(s));
}

// Appends compact JSON to `out`. Aliases are followed like ordinary nodes, so shared content is
// written out in full at each place it is used.
void WriteJson(std::string& out, const YAML::Node& node, int depth) {
  if (depth > kMaxDepth) throw DataError("YAML: nesting too deep");
  switch (node.Type()) {
    case YAML::NodeType::Undefined:
    case YAML::NodeType::Null: out += "null"; return;
    case YAML::NodeType::Scalar:
      // yaml-cpp gives a quoted scalar without an explicit tag the tag "!". So "12" in quotes
      // stays a JSON string, while a plain 12 is examined by PlainScalarJson and becomes a number.
      out += node.Tag() == "!" ? boost::json::serialize(boost::json::string(node.Scalar())) : PlainScalarJson(node.Scalar());
      return;
    case YAML::NodeType::Sequence: {
      out += '[';
      bool first = true;
      for (const YAML::Node& item : node) {
        if (!first) out += ',';
        first = false;
        WriteJson(out, item, depth + 1);
      }
      out += ']';
      return;
    }
    case YAML::NodeType::Map: {
      out += '{';
      bool first = true;
      for (const auto& entry : node) {
        if (!first) out += ',';
        first = false;
        // JSON keys must be strings, so a scalar key is used as text (1 becomes "1") and a
        // sequence or mapping used as a key is dumped to YAML text first.
        std::string key = entry.first.IsScalar() ? entry.first.Scalar() : YAML::Dump(entry.first);
        out += boost::json::serialize(boost::json::string(key));
        out += ':';
        WriteJson(out, entry.second, depth + 1);
      }
      out += '}';
      return;
    }
  }
}

// A generic graph as YAML; a quoted text that would read back as null, a boolean or a number stays quoted.
void EmitGeneric(YAML::Emitter& out, const YAML::Node& node, int depth) {
  if (depth > kMaxDepth) throw DataError("YAML: nesting too deep");
  switch (node.Type()) {
    case YAML::NodeType::Undefined:
    case YAML::NodeType::Null: out << YAML::Null; return;
    case YAML::NodeType::Scalar:
      // PlainScalarJson serves as the test: a result that does not begin with a quote means the
      // text would read as null, a boolean or a number. From {"a": "12", "b": 12}, a is written in
      // quotes and b without.
      if (node.Tag() == "!" && PlainScalarJson(node.Scalar()).front() != '"') {
        out << YAML::DoubleQuoted << node.Scalar();
      } else {
        out << node.Scalar();
      }
      return;
    case YAML::NodeType::Sequence:
      out << YAML::BeginSeq;
      for (const YAML::Node& item : node) EmitGeneric(out, item, depth + 1);
      out << YAML::EndSeq;
      return;
    case YAML::NodeType::Map:
      out << YAML::BeginMap;
      for (const auto& entry : node) {
        out << YAML::Key;
        // Keys take the same path as values, so a quoted key such as "1" keeps its quotes.
        EmitGeneric(out, entry.first, depth + 1);
        out << YAML::Value;
        EmitGeneric(out, entry.second, depth + 1);
      }
      out << YAML::EndMap;
      return;
  }
}

}  // namespace

std::optional<std::string> YamlUtils::ToYaml(const engine::Value& obj) {
  if (obj.Empty()) return std::nullopt;
  return ToYaml(obj.Data(), *obj.Type());
}

std::optional<std::string> YamlUtils::ToYaml(const void* object, const engine::TypeInfo& type) {
  // Establishes what Emit relies on: the object exists and holds a value.
  if (object == nullptr || !type.HoldsValue(object)) return std::nullopt;
  YAML::Emitter out;
  Emit(out, type, object);
  // The emitter records misuse in its state instead of throwing, so it has to be asked before the
  // text is used.
  if (!out.good()) throw DataError("YAML: " + out.GetLastError());
  return std::string(out.c_str(), out.size());
}

engine::Value YamlUtils::FromYaml(const engine::TypeInfo& type, std::string_view yaml) {
  // Empty text and a null document both give the type's default, which may be an empty Value when
  // the type has none. Any other document needs an object to fill, so an empty default is then an
  // error.
  if (yaml.empty()) return engine::Value::Default(type);
  YAML::Node node = Parse(yaml);
  if (!node.IsDefined() || node.IsNull()) return engine::Value::Default(type);
  engine::Value value = engine::Value::Default(type);
  if (value.Empty()) throw DataError("YAML: an object of type " + type.full_name + " cannot be made");
  try {
    ReadInto(type, value.Data(), node, 0);
  } catch (const YAML::Exception& e) {
    throw DataError(std::string("YAML: ") + e.what());
  }
  return value;
}

std::string YamlUtils::Json2Yaml(std::string_view json) {
  // The YAML parser reads the JSON, as JSON's brackets, braces and quoted strings are YAML flow
  // syntax. Quoted strings keep their "!" tag in the graph, which EmitGeneric depends on.
  YAML::Node node = Parse(json);
  YAML::Emitter out;
  try {
    EmitGeneric(out, node, 0);
  } catch (const YAML::Exception& e) {
    throw DataError(std::string("YAML: ") + e.what());
  }
  return std::string(out.c_str(), out.size());
}

// Works on the graph alone, without a TypeInfo, so scalar types are judged from quoting and
// spelling. The text is compact, without spaces or line breaks between its parts.
std::string YamlUtils::Yaml2Json(std::string_view yaml) {
  YAML::Node node = Parse(yaml);
  std::string out;
  try {
    WriteJson(out, node, 0);
  } catch (const YAML::Exception& e) {
    throw DataError(std::string("YAML: ") + e.what());
  }
  return out;
}

}  // namespace core
