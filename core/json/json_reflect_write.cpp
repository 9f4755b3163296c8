/*
 * Walks an object through its TypeInfo and appends the JSON text to the caller's string. Write
 * turns away a value that IsNothing reports as empty, then starts a Writer whose Put picks the
 * form by type kind and recurses through List, Map and Object. Put unwraps optionals, pointers and
 * Values without testing them, so whoever calls it must have ruled out nothing first. One Writer
 * carries the output, the style and the nesting depth through the whole walk. An exception leaves
 * the text appended before it in the string.
 */
#include "core/json/json_reflect.h"

// The writing half of the reflection walk: objects printed straight into text, no tree in between.

#include "engine/base/log.h"

namespace core::json_reflect {

using engine::Exception;
using engine::TypeInfo;
using engine::TypeKind;
using engine::Value;

namespace {

// Counts open lists, maps and objects; unwrapping an optional, a pointer or a Value adds no level
// of its own.
constexpr int kMaxWriteDepth = 100;

// An empty skip_marker means the style has no marker, so it is tested before the lookup and
// nothing is left out.
bool MarkedOut(const engine::Attributes& attributes, const Style& style) {
  return !style.skip_marker.empty() && engine::HasAttribute(attributes, style.skip_marker);
}

// --- writing -----------------------------------------------------------------------------------------

struct Writer {
  std::string& out;
  const Style& style;
  int depth = 0;

  void Number(double v, const TypeInfo& type) {
    if (!json_text::AppendShortest(out, v)) throw Exception("A " + type.name + " of value " + std::to_string(v) +
                                                            " has no JSON form");
  }
  // Kept apart from the double overload so that the digits are the shortest for a float: 0.1f
  // prints as 0.1, where widening it first would print 0.10000000149011612.
  void Number(float v, const TypeInfo& type) {
    if (!json_text::AppendShortest(out, v)) throw Exception("A " + type.name + " of value " + std::to_string(v) +
                                                            " has no JSON form");
  }
  void Integer(const void* object, const TypeInfo& type) {
    const std::int64_t v = type.ReadInteger(object);
    // ReadInteger hands back a signed 64-bit value, so the top half of an 8-byte unsigned type
    // arrives negative. The cast restores it: 18446744073709551615 is read as -1 and still printed
    // in full. Narrower unsigned types fit as they are.
    if (!type.is_signed && type.int_size == 8) {
      json_text::AppendUnsigned(out, static_cast<std::uint64_t>(v));
    } else {
      json_text::AppendInteger(out, v);
    }
  }
  void Key(std::string_view name) {
    json_text::AppendString(out, name, style.escape);
    out += ':';
  }

  // JSON keys must be strings, so numbers and booleans are put in quotes here. An enumeration key
  // uses its member name whatever style.enums says, and falls back to the quoted number when no
  // member matches.
  void KeyText(const void* key, const TypeInfo& type) {
    std::string text;
    switch (type.kind) {
      case TypeKind::String: json_text::AppendString(out, *static_cast<const std::string*>(key), style.escape); break;
      case TypeKind::Bool: out += *static_cast<const bool*>(key) ? "\"true\"" : "\"false\""; break;
      case TypeKind::Int:
        out += '"';
        Integer(key, type);
        out += '"';
        break;
      case TypeKind::Enum: {
        const std::int64_t v = type.ReadInteger(key);
        if (const engine::EnumMember* m = type.FindEnumMember(v)) {
          json_text::AppendString(out, m->name, style.escape);
        } else {
          out += '"';
          json_text::AppendInteger(out, v);
          out += '"';
        }
        break;
      }
      case TypeKind::Float:
        out += '"';
        Number(*static_cast<const float*>(key), type);
        out += '"';
        break;
      case TypeKind::Double:
        out += '"';
        Number(*static_cast<const double*>(key), type);
        out += '"';
        break;
      default: throw Exception("A dictionary key of type " + type.full_name + " has no text form");
    }
    out += ':';
  }

  // Writes a member or entry value that is known not to be nothing.
  void Put(const void* object, const TypeInfo& type) {
    switch (type.kind) {
      case TypeKind::Bool: out += *static_cast<const bool*>(object) ? "true" : "false"; return;
      case TypeKind::Int: Integer(object, type); return;
      case TypeKind::Float: Number(*static_cast<const float*>(object), type); return;
      case TypeKind::Double: Number(*static_cast<const double*>(object), type); return;
      case TypeKind::String:
        json_text::AppendString(out, *static_cast<const std::string*>(object), style.escape);
        return;
      case TypeKind::Enum:
        if (style.enums == EnumForm::ValueObject) {
          out += "{\"value__\":";
          Integer(object, type);
          out += '}';
        } else if (style.enums == EnumForm::Name) {
          const engine::EnumMember* m = type.FindEnumMember(type.ReadInteger(object));
          if (m != nullptr)
            json_text::AppendString(out, m->name, style.escape);
          else
            Integer(object, type);
        } else {
          Integer(object, type);
        }
        return;
      case TypeKind::Class: Object(object, type); return;
      case TypeKind::List: List(object, type); return;
      case TypeKind::Map: Map(object, type); return;
      // Unwraps without a has() test: IsNothing has already looked inside the optional, including
      // what it holds.
      case TypeKind::Optional:
        Put(type.optional->value(const_cast<void*>(object)), type.element());
        return;
      case TypeKind::Pointer: {
        // The walk goes on with the type that get() reports alongside the address, not with the
        // pointer's declared element type.
        engine::Pointee p = type.pointer->get(object);
        Put(p.address, *p.type);
        return;
      }
      case TypeKind::Object: {
        const auto& v = *static_cast<const Value*>(object);
        Put(v.Data(), *v.Type());
        return;
      }
      default: throw Exception("A value of type " + type.full_name + " has no JSON form");
    }
  }

  // Called on entry to List, Map and Object, each of which lowers depth again at its end. The
  // 100th nested container is accepted and the 101st throws, which is what ends a walk round a
  // cycle. After a throw depth stays raised, which does no harm because Write makes a new Writer
  // for each call.
  void Enter(const TypeInfo& type) {
    if (++depth > kMaxWriteDepth) {
      throw Exception("Max allowed object depth reached while trying to export from type " + type.full_name);
    }
  }

  void List(const void* object, const TypeInfo& type) {
    Enter(type);
    const TypeInfo& element = type.element();
    const std::size_t n = type.list->size(object);
    out += '[';
    bool first = true;
    for (std::size_t i = 0; i < n; ++i) {
      void* at = type.list->at(const_cast<void*>(object), i);
      if (at == nullptr) {  // vector<bool> has no element addresses
        // The local Value owns the element while Put reads it through Data().
        Value v = type.list->get(object, i);
        if (!first) out += ',';
        first = false;
        Put(v.Data(), *v.Type());
        continue;
      }
      // Skipped before the comma is placed, so no gap is left, and later elements move up:
      // optionals holding 1, nothing and 3 print as [1,3]. This holds even with null_members,
      // which affects maps and members but not lists.
      if (IsNothing(at, element)) continue;
      if (!first) out += ',';
      first = false;
      Put(at, element);
    }
    out += ']';
    --depth;
  }

  void Map(const void* object, const TypeInfo& type) {
    Enter(type);
    const TypeInfo& key = type.key();
    const TypeInfo& element = type.element();
    out += '{';
    bool first = true;
    // The nothing test comes before any output because a dropped entry must leave neither a key
    // nor a comma behind.
    type.map->for_each(const_cast<void*>(object), [&](const void* k, void* v) {
      if (IsNothing(v, element)) {
        if (!style.null_members) return;
        if (!first) out += ',';
        first = false;
        KeyText(k, key);
        out += "null";
        return;
      }
      if (!first) out += ',';
      first = false;
      KeyText(k, key);
      Put(v, element);
    });
    out += '}';
    --depth;
  }

  // Shared by fields and properties, with first passed by reference so that the comma stays right
  // across both loops of Object. It is cleared only once a member is really written.
  void Member(bool& first, std::string_view name, const void* at, const TypeInfo& type) {
    if (type.kind == TypeKind::Map && !style.dictionaries) return;
    const bool nothing = IsNothing(at, type);
    if (nothing && !style.null_members) return;
    if (!first) out += ',';
    first = false;
    Key(name);
    if (nothing) {
      out += "null";
    } else {
      Put(at, type);
    }
  }

  void Object(const void* object, const TypeInfo& type) {
    Enter(type);
    out += '{';
    bool first = true;
    auto field = [&](const engine::FieldInfo& f) {
      if (f.access != engine::Access::Public) return;
      const TypeInfo& ft = f.type();
      // Callbacks are dropped here because Member would otherwise write them as null under
      // null_members.
      if (ft.kind == TypeKind::Callback) return;
      if (!style.skip_marker.empty() && f.HasAttribute(style.skip_marker)) return;
      Member(first, f.name, f.Address(object), ft);
    };
    // Without bases both orders are the same, so the plain field list serves.
    if (type.bases.empty() || !style.derived_fields_first) {
      for (const auto& f : type.fields) field(f);
    } else {
      for (const engine::FieldInfo* f : type.FieldsDerivedFirst()) field(*f);
    }
    if (style.properties) {
      // Properties go from the most derived type up through base, after all the fields, whatever
      // the field order is.
      for (const TypeInfo* t = &type; t; t = t->base) {
        for (const auto& p : t->properties) {
          if (!p.CanRead() || !p.CanWrite() || p.type().kind == TypeKind::Callback) continue;
          if (MarkedOut(p.attributes, style)) continue;
          Value v;
          try {
            // The getter is given the address of the part of the object that belongs to the
            // property's owner, which may differ from the address of the whole object.
            v = p.Get(type.Upcast(const_cast<void*>(object), *p.owner));
          } catch (const std::exception& e) {
            // A getter that throws costs only its own property: nothing has been appended for it
            // yet, so the text stays well formed and the loop goes on.
            engine::Debug::LogError(type.name + " property :" + p.name + "\n" + engine::ExceptionText(e));
            continue;
          }
          // Passed on as a Value, so IsNothing looks inside it and Put dispatches on the type it
          // really holds.
          Member(first, p.name, &v, engine::TypeOf<Value>());
        }
      }
    }
    out += '}';
    --depth;
  }
};

}  // namespace

// Optionals and Values are looked into recursively, so an optional holding a null pointer is
// nothing too. For a pointer only the address counts. Empty strings, lists and maps are values and
// get written.
bool IsNothing(const void* object, const TypeInfo& type) {
  switch (type.kind) {
    case TypeKind::Optional:
      return !type.optional->has(object) || IsNothing(type.optional->value(const_cast<void*>(object)), type.element());
    case TypeKind::Pointer: return type.pointer->get(object).address == nullptr;
    case TypeKind::Object: {
      const auto& v = *static_cast<const Value*>(object);
      return v.Empty() || IsNothing(v.Data(), *v.Type());
    }
    case TypeKind::Callback:
    case TypeKind::Opaque:
    case TypeKind::Void: return true;
    default: return false;
  }
}

// The test here establishes what Put relies on for the root; a null object also gives false.
bool Write(std::string& out, const void* object, const TypeInfo& type, const Style& style) {
  if (object == nullptr || IsNothing(object, type)) return false;
  Writer writer{out, style};
  writer.Put(object, type);
  return true;
}

}  // namespace core::json_reflect
