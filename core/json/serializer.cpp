/*
 * Writes a reflected value as JSON text by recursion over its TypeInfo. Each public call creates a
 * Serializer of its own, whose builder, indent prefix and depth are shared by the whole recursion.
 * SerializeValue chooses the form by kind and hands containers and classes to their own writers,
 * which call it again for their parts. These writers bracket their output with Open and Close and
 * begin each entry with BeginMember, so separators, indentation and the nesting limit are handled
 * in one place.
 */
#include "core/json/serializer.h"

#include <typeinfo>

#include "core/json/json_reflect.h"
#include "core/json/json_text.h"
#include "engine/base/log.h"

namespace core {

using engine::TypeInfo;
using engine::TypeKind;

namespace {

// Counts brackets open at the same time: 100 nested arrays or objects are accepted and the next
// one throws.
constexpr int kMaxDepth = 100;

// Only an optional, a pointer and a Value can hold nothing. An empty string or list is still a
// value and is written as "" or [].
bool IsAbsent(const void* value, const TypeInfo& type) {
  switch (type.kind) {
    case TypeKind::Optional:
    case TypeKind::Pointer:
    case TypeKind::Object: return json_reflect::IsNothing(value, type);
    default: return false;
  }
}

}  // namespace

std::string Serializer::Serialize(const void* obj, const TypeInfo& type, bool includeTypeInfoForDerivedTypes,
                                  bool prettyPrint, bool includePrivateFields) {
  Serializer s(includeTypeInfoForDerivedTypes, prettyPrint, includePrivateFields);
  if (obj == nullptr) {
    s.m_builder = "null";
  } else {
    s.SerializeValue(obj, type);
  }
  // The builder is a member, not a local variable, so without std::move the return would copy the
  // text. The Serializer ends here, so its buffer can be given away.
  return std::move(s.m_builder);
}

std::string Serializer::Serialize(const engine::Value& obj, bool includeTypeInfoForDerivedTypes, bool prettyPrint,
                                  bool includePrivateFields) {
  if (obj.Empty()) return "null";
  return Serialize(obj.Data(), *obj.Type(), includeTypeInfoForDerivedTypes, prettyPrint, includePrivateFields);
}

void Serializer::SerializeValue(const void* value, const TypeInfo& type) {
  // This test has to come before the switch, because the Optional, Pointer and Object cases below
  // follow the held address without checking it again.
  if (IsAbsent(value, type)) {
    m_builder += "null";
    return;
  }
  switch (type.kind) {
    case TypeKind::List: SerializeArray(value, type); return;
    case TypeKind::Enum: {
      const std::int64_t n = type.ReadInteger(value);
      if (const engine::EnumMember* m = type.FindEnumMember(n)) {
        SerializeString(m->name);
      } else {
        // A number that matches no member is written as digits in quotes, for example "7", so an
        // enumeration is a JSON string either way.
        std::string digits;
        json_text::AppendInteger(digits, n);
        SerializeString(digits);
      }
      return;
    }
    case TypeKind::String: SerializeString(*static_cast<const std::string*>(value)); return;
    case TypeKind::Bool: m_builder += *static_cast<const bool*>(value) ? "true" : "false"; return;
    case TypeKind::Int: {
      // A char shares the Int kind with the number types and is told apart by its type id. It
      // becomes a string of length one, as it has no terminator to stop at.
      if (type.id && *type.id == typeid(char)) {
        SerializeString(std::string_view(static_cast<const char*>(value), 1));
        return;
      }
      const std::int64_t n = type.ReadInteger(value);
      // ReadInteger's result is held as a signed 64-bit number, so a large unsigned value arrives
      // negative. Without the cast, 18446744073709551615 would be written as -1.
      if (!type.is_signed && type.int_size == 8) {
        json_text::AppendUnsigned(m_builder, static_cast<std::uint64_t>(n));
      } else {
        json_text::AppendInteger(m_builder, n);
      }
      return;
    }
    case TypeKind::Float: json_text::AppendRoundTrip(m_builder, *static_cast<const float*>(value)); return;
    case TypeKind::Double: json_text::AppendRoundTrip(m_builder, *static_cast<const double*>(value)); return;
    case TypeKind::Map: SerializeDictionary(value, type); return;
    case TypeKind::Class: SerializeObject(value, type); return;
    case TypeKind::Optional:
      SerializeValue(type.optional->value(const_cast<void*>(value)), type.element());
      return;
    case TypeKind::Pointer: {
      engine::Pointee p = type.pointer->get(value);
      // The type comes from the pointee itself and not from the pointer's element type, so the
      // fields written are those of the type reported for the held object.
      SerializeValue(p.address, *p.type);
      return;
    }
    case TypeKind::Object: {
      const auto& v = *static_cast<const engine::Value*>(value);
      SerializeValue(v.Data(), *v.Type());
      return;
    }
    default: throw engine::Exception("unsupport type: " + type.name);
  }
}

void Serializer::SerializeString(std::string_view text) {
  json_text::AppendString(m_builder, text, json_text::Escape::Ascii);
}

void Serializer::Open(char bracket) {
  // The check stops a cycle of pointers, which would otherwise recurse until the stack ran out. It
  // comes before the bracket is written, and the exception discards the partial text along with
  // the Serializer.
  if (++m_depth > kMaxDepth) throw engine::Exception("Serialize: the object graph is nested too deeply (a cycle?)");
  m_builder += bracket;
  if (m_prettyPrint) {
    m_builder += '\n';
    m_prefix += "  ";
  }
}

void Serializer::Close(char bracket) {
  --m_depth;
  if (m_prettyPrint) {
    m_builder += '\n';
    // The prefix is shortened before it is written, so the closing bracket lines up with the line
    // that opened it. An empty container still gets both line breaks, so pretty printing leaves a
    // blank line between its brackets.
    m_prefix.resize(m_prefix.size() - 2);
    m_builder += m_prefix;
  }
  m_builder += bracket;
}

// The flag belongs to the caller's loop, so each nesting level tracks its own commas. The prefix
// is appended without a test because it stays empty when pretty printing is off.
void Serializer::BeginMember(bool& first) {
  if (!first) {
    m_builder += ',';
    if (m_prettyPrint) m_builder += '\n';
  }
  first = false;
  m_builder += m_prefix;
}

void Serializer::NameSeparator() {
  m_builder += ':';
  if (m_prettyPrint) m_builder += ' ';
}

void Serializer::SerializeArray(const void* list, const TypeInfo& type) {
  Open('[');
  const TypeInfo& element = type.element();
  const std::size_t n = type.list->size(list);
  bool first = true;
  for (std::size_t i = 0; i < n; ++i) {
    BeginMember(first);
    if (void* at = type.list->at(const_cast<void*>(list), i)) {
      SerializeValue(at, element);
    } else {  // vector<bool>
      // The packed bits have no address of their own, so the element is fetched as a Value, which
      // must live until the call below has read it.
      engine::Value v = type.list->get(list, i);
      SerializeValue(v.Data(), *v.Type());
    }
  }
  Close(']');
}

// JSON member names must be strings, so each key is first turned into text and then quoted: the
// integer 5 becomes "5". A boolean key is "True" or "False", unlike the lowercase form of a
// boolean value. Kinds without a case, such as a class or a list, throw.
void Serializer::SerializeKey(const void* key, const TypeInfo& type) {
  std::string text;
  switch (type.kind) {
    case TypeKind::String: SerializeString(*static_cast<const std::string*>(key)); return;
    case TypeKind::Enum: {
      const std::int64_t n = type.ReadInteger(key);
      const engine::EnumMember* m = type.FindEnumMember(n);
      if (m) {
        text = m->name;
      } else {
        json_text::AppendInteger(text, n);
      }
      break;
    }
    case TypeKind::Bool: text = *static_cast<const bool*>(key) ? "True" : "False"; break;
    case TypeKind::Int:
      if (!type.is_signed && type.int_size == 8) {
        json_text::AppendUnsigned(text, static_cast<std::uint64_t>(type.ReadInteger(key)));
      } else {
        json_text::AppendInteger(text, type.ReadInteger(key));
      }
      break;
    case TypeKind::Float: json_text::AppendRoundTrip(text, *static_cast<const float*>(key)); break;
    case TypeKind::Double: json_text::AppendRoundTrip(text, *static_cast<const double*>(key)); break;
    default: throw engine::Exception("unsupport type: " + type.name);
  }
  SerializeString(text);
}

void Serializer::SerializeDictionary(const void* map, const TypeInfo& type) {
  Open('{');
  const TypeInfo& key = type.key();
  const TypeInfo& element = type.element();
  bool first = true;
  type.map->for_each(const_cast<void*>(map), [&](const void* k, void* v) {
    BeginMember(first);
    SerializeKey(k, key);
    NameSeparator();
    // An entry holding nothing still keeps its key, since SerializeValue writes null for it.
    SerializeValue(v, element);
  });
  Close('}');
}

void Serializer::SerializeObject(const void* object, const TypeInfo& type) {
  Open('{');
  bool first = true;
  // The tag depends on the type having a base, not on where the object sits, so even a top-level
  // object is tagged. A class without a base gets no tag despite the flag.
  if (m_includeTypeInfoForDerivedTypes && type.base != nullptr) {
    BeginMember(first);
    SerializeString(kTypeTag);
    NameSeparator();
    SerializeString(type.full_name);
  }
  for (const engine::FieldInfo* f : type.FieldsDerivedFirst()) {
    if (f->access != engine::Access::Public && !m_includePrivateFields) continue;
    const TypeInfo& ft = f->type();
    if (ft.kind == TypeKind::Callback) continue;  // handlers are behaviour, not data
    const void* at = f->Address(object);
    // A field holding nothing is left out altogether, unlike a dictionary entry. The test must
    // precede BeginMember, which would already have written a comma and cleared the flag.
    if (IsAbsent(at, ft)) continue;
    BeginMember(first);
    SerializeString(f->name);
    NameSeparator();
    SerializeValue(at, ft);
  }
  Close('}');
}

}  // namespace core
