/*
 * Turns parsed JSON values into objects described by TypeInfo. Deserialize parses the text and
 * hands the tree to ConvertToType, which switches on the target kind and calls itself for
 * elements, keys and optionals. Objects go to DeserializeO, which chooses the type and makes the
 * instance, and then to Fill, which calls ConvertToType again for each field. An empty Value
 * coming back means that nothing fits, and Assign then leaves the target as it was; wrong shapes
 * and unknown tags throw instead.
 */
#include "core/json/deserializer.h"

#include <boost/json/value.hpp>

#include <charconv>
#include <typeinfo>

#include "core/json/json_reflect.h"
#include "core/json/json_text.h"
#include "core/json/serializer.h"
#include "engine/reflect/type_registry.h"

namespace core {

using engine::TypeInfo;
using engine::TypeKind;
using engine::Value;

namespace {

// Never returns, so callers use the pointer they have just tested without an else branch.
[[noreturn]] void WrongShape(const TypeInfo& type, const Value& value, std::string_view wanted) {
  throw engine::Exception("Deserialize: ->" + type.full_name + "<- needs " + std::string(wanted) + ", the text has ->" +
                          std::string(value.TypeName()) + "<-");
}

// Moves `from` into the object at `to` when it is of exactly `type` (any value for a Value); false otherwise.
bool Assign(void* to, const TypeInfo& type, Value& from) {
  if (type.kind == TypeKind::Object) {  // a field of unknown type takes the parsed value as it is
    *static_cast<Value*>(to) = std::move(from);
    return true;
  }
  // Types are compared by the address of their TypeInfo, so an object of a derived class does not
  // match and is never sliced into a base.
  if (from.Empty() || from.Type() != &type) return false;
  if (type.move_assign) {
    type.move_assign(to, from.Data());
  } else if (type.copy_assign) {
    type.copy_assign(to, from.Data());
  } else {
    return false;
  }
  return true;
}

// Gives the text form of a scalar for a string target: true becomes "True" and the integer 5
// becomes "5".
std::string TextOf(const Value& value) {
  if (const auto* s = value.TryGet<std::string>()) return *s;
  if (const auto* b = value.TryGet<bool>()) return *b ? "True" : "False";
  std::string text;
  if (const auto* i = value.TryGet<std::int64_t>()) {
    json_text::AppendInteger(text, *i);
  } else if (const auto* d = value.TryGet<double>()) {
    json_text::AppendRoundTrip(text, *d);
  } else {
    text = Serializer::Serialize(value);  // a nested object or array stays whole, as its text
  }
  return text;
}

}  // namespace

void Deserializer::RegisterCreator(std::shared_ptr<CustomCreator> creator) {
  if (!creator) return;
  // The key is the address of the TypeInfo, and DeserializeO looks it up by address, so
  // TypeToCreate has to return the shared description and not a copy. It is read here because the
  // next line moves creator away.
  const TypeInfo* type = &creator->TypeToCreate();
  m_creators[type] = std::move(creator);
}

const TypeInfo* Deserializer::GetTypeByString(std::string_view typeStr) {
  return engine::TypeRegistry::Instance().Find(typeStr);
}

Value Deserializer::Deserialize(const TypeInfo& type, std::string_view json) const {
  // The top level has no parent object, and a derived class is allowed because the returned Value
  // can hold whichever type was made.
  return ConvertToType(ParseLenientJson(json), type, nullptr, true);
}

Value Deserializer::Deserialize(std::string_view typeName, std::string_view json) const {
  const TypeInfo* type = GetTypeByString(typeName);
  if (type == nullptr) throw engine::Exception("Deserialize: unknown type ->" + std::string(typeName) + "<-");
  return Deserialize(*type, json);
}

Value Deserializer::ConvertToType(const Value& value, const TypeInfo& type, const JsonObject* src,
                                  bool derived_ok) const {
  switch (type.kind) {
    case TypeKind::List: {
      if (value.Empty()) return {};
      const auto* array = value.TryGet<JsonArray>();
      if (array == nullptr) WrongShape(type, value, "an array");
      const TypeInfo& element = type.element();
      Value list = Value::Default(type);
      for (const Value& item : *array) {
        // derived_ok stays false, as list elements are held by value. An item that converts to
        // nothing still takes a place, so the list keeps the length of the array. Passing src on
        // means that a creator sees the object around the list as the parent.
        Value r = ConvertToType(item, element, src);
        if (void* at = type.list->append(list.Data())) {
          Assign(at, element, r);
        } else if (r.Type() == &element) {  // vector<bool>
          type.list->set(list.Data(), type.list->size(list.Data()) - 1, r);
        }
      }
      return list;
    }
    case TypeKind::Map: {
      if (value.Empty()) return {};
      const auto* object = value.TryGet<JsonObject>();
      if (object == nullptr) WrongShape(type, value, "an object");
      const TypeInfo& key_type = type.key();
      const TypeInfo& element = type.element();
      Value map = Value::Default(type);
      for (const auto& [name, item] : *object) {
        // The member name takes the same conversion as a value, so "5" becomes the number 5 for an
        // integer key.
        Value key = ConvertToType(Value(name), key_type, object);
        if (key.Type() != &key_type) WrongShape(key_type, Value(name), "a key of its type");
        Value r = ConvertToType(item, element, object);
        // The entry is made before its value is assigned, so a value that does not fit still
        // leaves its key in the map.
        void* at = type.map->find_or_insert(map.Data(), key.Data());
        Assign(at, element, r);
      }
      return map;
    }
    case TypeKind::Enum: {
      if (value.Empty()) return {};
      Value result = Value::Default(type);
      if (const auto* i = value.TryGet<std::int64_t>()) {
        // The number need not belong to a named member.
        type.WriteInteger(result.Data(), *i);
        return result;
      }
      const auto* text = value.TryGet<std::string>();
      if (text == nullptr) WrongShape(type, value, "a member name or number");
      if (const engine::EnumMember* m = type.FindEnumMember(*text)) {
        type.WriteInteger(result.Data(), m->value);
        return result;
      }
      // A text that names no member must be a whole decimal number: "12" is taken, while "12x" and
      // an empty text throw.
      std::int64_t n = 0;
      auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
      if (ec != std::errc() || end != text->data() + text->size() || text->empty()) {
        throw engine::Exception("Deserialize: ->" + *text + "<- is not a value of ->" + type.full_name + "<-");
      }
      type.WriteInteger(result.Data(), n);
      return result;
    }
    case TypeKind::String: return Value(value.Empty() ? std::string() : TextOf(value));
    case TypeKind::Bool:
    case TypeKind::Int:
    case TypeKind::Float:
    case TypeKind::Double: {
      Value result = Value::Default(type);
      if (value.Empty()) return result;
      // A one-character text gives the character itself, so "7" becomes '7' and not the number 7.
      // Longer texts go on to the numeric conversion below.
      if (type.id && *type.id == typeid(char)) {
        if (const auto* s = value.TryGet<std::string>(); s && s->size() == 1) {
          result.As<char>() = (*s)[0];
          return result;
        }
      }
      std::optional<boost::json::value> scalar = json_reflect::ScalarAsJson(value);
      if (!scalar) WrongShape(type, value, "a number, a boolean or a text");
      // Converting back to a JSON scalar lets the shared reader apply its rounding, range and text
      // rules, which throw on a value that does not fit.
      json_reflect::Read(*scalar, result.Data(), type, json_reflect::JsonUtilsStyle());
      return result;
    }
    case TypeKind::Optional: {
      Value result = Value::Default(type);
      if (value.Empty()) return result;
      Value inner = ConvertToType(value, type.element(), src);
      // Returning an empty Value, rather than an empty optional, makes Fill keep what the field
      // already holds.
      if (inner.Type() != &type.element()) return {};
      Assign(type.optional->emplace(result.Data()), type.element(), inner);
      return result;
    }
    case TypeKind::Pointer: {
      if (value.Empty()) return {};
      const auto* object = value.TryGet<JsonObject>();
      if (object == nullptr) WrongShape(type, value, "an object");
      // A pointee lives outside the object that points to it, so a tagged derived class is
      // accepted here whatever derived_ok says.
      Value made = DeserializeO(type.element(), *object, src, true);
      if (made.Empty()) return {};
      Value pointer = Value::Default(type);
      // The pointee is created as the type actually made, not the declared one, so that Assign
      // finds an exact match and the derived part survives.
      void* at = type.pointer->reset_to(pointer.Data(), *made.Type());
      if (!Assign(at, *made.Type(), made)) return {};
      return pointer;
    }
    case TypeKind::Class: {
      if (value.Empty()) return {};
      const auto* object = value.TryGet<JsonObject>();
      if (object == nullptr) WrongShape(type, value, "an object");
      return DeserializeO(type, *object, src, derived_ok);
    }
    case TypeKind::Object: return value;
    default: return {};  // callbacks and opaque handles are never read from text
  }
}

Value Deserializer::DeserializeO(const TypeInfo& destType, const JsonObject& src, const JsonObject* parentSrc,
                                 bool derived_ok) const {
  // Chooses how the object is made in a fixed order: a creator registered for exactly destType,
  // then the type named by the tag, then destType itself. When a creator returns an object, the
  // tag is not consulted.
  if (auto it = m_creators.find(&destType); it != m_creators.end()) {
    Value made = it->second->Create(src, parentSrc);
    if (!made.Empty()) {
      if (!made.Type()->IsA(destType) || (!derived_ok && made.Type() != &destType)) return {};
      // Filled by the type the creator returned, so fields added by a derived class are read as
      // well.
      Fill(made.Data(), *made.Type(), src);
      return made;
    }
  }
  const TypeInfo* type = &destType;
  if (auto tag = src.find(Serializer::kTypeTag); tag != src.end()) {
    const auto* name = tag->second.TryGet<std::string>();
    const TypeInfo* named = name ? GetTypeByString(*name) : nullptr;
    if (named == nullptr) {
      throw engine::Exception("Deserialize: unknown type ->" + (name ? *name : std::string(tag->second.TypeName())) +
                              "<- in \"" + Serializer::kTypeTag + "\"");
    }
    // A known type that does not fit here is not made at all.
    if (!named->IsA(destType) || (!derived_ok && named != &destType)) return {};
    type = named;
  }
  // A tagged type that cannot be created is treated like one that does not fit, whereas an
  // uncreatable declared type is an error.
  if (!type->Creatable()) {
    if (type != &destType) return {};
    throw engine::Exception("Deserialize: ->" + type->full_name + "<- cannot be created without arguments");
  }
  Value made = Value::Default(*type);
  Fill(made.Data(), *type, src);
  return made;
}

void Deserializer::Fill(void* object, const TypeInfo& type, const JsonObject& src) const {
  for (const engine::FieldInfo* f : type.FieldsDerivedFirst()) {
    if (f->access != engine::Access::Public && !m_includePrivateFields) continue;
    if (f->read_only) continue;
    auto member = src.find(f->name);
    // A missing member skips the field, while a null one is converted: it sets a number to 0 but
    // leaves a class, list or pointer field alone.
    if (member == src.end()) continue;
    const TypeInfo& ft = f->type();
    // src becomes the parent for objects nested in this field. A by-value class field has room for
    // its own type only, hence no derived_ok.
    Value r = ConvertToType(member->second, ft, &src);
    Assign(f->Address(object), ft, r);
  }
}

}  // namespace core
