#pragma once
// Deserializer: the reader of the type-tagged JSON that Serializer writes.
//
// The text is parsed leniently (core/json/lenient_json.h) into the plain tree of core/json/json_value.h and then
// converted to the target type, field by field: a field is set only when the text has a member of its
// name and the converted value fits it; every other field keeps the value its constructor gave it, and
// members without a field are ignored. Enumerations read from a member name or a number, texts and
// numbers from each other by the standard conversions, null as empty text, 0 or false.
//
// Type tags: an object with a "$dotNetType" member is made as the type of that name. Only registered
// types can be named: an unknown name, at any depth, throws. A registered type that does not fit where
// it stands (not derived from a pointer's pointee, not the type of a by-value field) is not created and
// leaves the field as it is. A custom creator registered for a type makes the objects of that type
// (and is then filled like any other).
//
// Every operation throws engine::Exception on text that does not parse, a value of the wrong shape for
// its target (an object where an array is needed), a failed conversion or an unknown tag; callers guard.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/json/json_value.h"
#include "core/json/lenient_json.h"
#include "engine/base/log.h"
#include "engine/reflect/type_info.h"
#include "engine/reflect/value.h"

namespace core {

class Deserializer {
 public:
  class CustomCreator {
   public:
    virtual ~CustomCreator() = default;
    // The new object (held by value) for the JSON object `src`, found inside `parentSrc` (null at the top
    // level). An empty Value falls back to the ordinary creation.
    virtual engine::Value Create(const JsonObject& src, const JsonObject* parentSrc) = 0;
    virtual const engine::TypeInfo& TypeToCreate() const = 0;
  };

  explicit Deserializer(bool includePrivateFields = false) : m_includePrivateFields(includePrivateFields) {}

  // Enters the creator under its type, replacing an earlier one for that type.
  void RegisterCreator(std::shared_ptr<CustomCreator> creator);

  // The object read from `json`; at the top level a tag may name a class derived from `type`, and the
  // Value then holds that class. Empty for a JSON null.
  engine::Value Deserialize(const engine::TypeInfo& type, std::string_view json) const;
  engine::Value Deserialize(std::string_view typeName, std::string_view json) const;

  template <class T>
  T Deserialize(std::string_view json) const {
    return Deserialize<T>(ParseLenientJson(json));
  }
  template <class T>
  T Deserialize(const std::string& json) const {
    return Deserialize<T>(std::string_view(json));
  }
  template <class T>
  T Deserialize(const char* json) const {
    return Deserialize<T>(std::string_view(json));
  }
  // An already parsed value converted to T; a JSON null gives T{}, a result that is not a T throws.
  template <class T>
  T Deserialize(const engine::Value& parsed) const {
    if (parsed.Empty()) return T{};
    engine::Value v = ConvertToType(parsed, engine::TypeOf<T>(), nullptr, true);
    if (T* p = v.TryGet<T>()) return std::move(*p);
    throw engine::Exception("Deserialize: the value read is ->" + std::string(v.TypeName()) + "<-, not ->" +
                            engine::TypeOf<T>().full_name + "<-");
  }

  // The registered type of that name (full or simple), or null.
  static const engine::TypeInfo* GetTypeByString(std::string_view typeStr);
  static bool IsGenericList(const engine::TypeInfo& type) { return type.kind == engine::TypeKind::List; }
  static bool IsGenericDictionary(const engine::TypeInfo& type) { return type.kind == engine::TypeKind::Map; }

  // One parsed value converted to `type` (`src`: the JSON object holding it). The empty Value when the
  // value does not fit; `derived_ok` lets a tagged object of a derived class stand for `type`.
  engine::Value ConvertToType(const engine::Value& value, const engine::TypeInfo& type, const JsonObject* src,
                              bool derived_ok = false) const;

 private:
  engine::Value DeserializeO(const engine::TypeInfo& destType, const JsonObject& src, const JsonObject* parentSrc,
                             bool derived_ok) const;
  void Fill(void* object, const engine::TypeInfo& type, const JsonObject& src) const;

  std::unordered_map<const engine::TypeInfo*, std::shared_ptr<CustomCreator>> m_creators;
  bool m_includePrivateFields = false;
};

}  // namespace core
