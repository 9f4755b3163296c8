#pragma once
// Serializer: the type-tagged JSON writer. Its text is what the input-event recorder stores line by line,
// what the SDK bridge sends to the platform side and what network message events carry.
//
// Unlike JsonUtils it works on fields only, writes enumerations by member name ("Click"), numbers in the
// invariant round-trip form ("0.1", "1E-05"), dictionary entries holding nothing as null, and every
// character outside printable ASCII as a \u escape (lowercase hex, UTF-16 units). On request it tags
// objects of derived classes with their registered type name (member "$dotNetType", first), so that a
// base-typed member can be read back as the class it held; it can include non-public fields and indent
// the text (two blanks a level). Without pretty printing the text has no whitespace at all.
//
// Serialize throws engine::Exception("unsupport type: <name>") on a value it has no form for (an opaque
// engine handle).

#include <string>

#include "engine/reflect/type_info.h"
#include "engine/reflect/value.h"

namespace core {

class Serializer {
 public:
  static std::string Serialize(const void* obj, const engine::TypeInfo& type, bool includeTypeInfoForDerivedTypes,
                               bool prettyPrint, bool includePrivateFields);
  static std::string Serialize(const engine::Value& obj, bool includeTypeInfoForDerivedTypes = false,
                               bool prettyPrint = false, bool includePrivateFields = false);
  template <class T>
    requires(!std::is_same_v<T, engine::Value>)
  static std::string Serialize(const T& obj, bool includeTypeInfoForDerivedTypes = false, bool prettyPrint = false,
                               bool includePrivateFields = false) {
    return Serialize(&obj, engine::TypeOf<T>(), includeTypeInfoForDerivedTypes, prettyPrint, includePrivateFields);
  }

  static constexpr const char* kTypeTag = "$dotNetType";

 private:
  Serializer(bool includeTypeInfoForDerivedTypes, bool prettyPrint, bool includePrivateFields)
      : m_includeTypeInfoForDerivedTypes(includeTypeInfoForDerivedTypes),
        m_prettyPrint(prettyPrint),
        m_includePrivateFields(includePrivateFields) {}

  void SerializeValue(const void* value, const engine::TypeInfo& type);
  void SerializeString(std::string_view text);
  void SerializeArray(const void* list, const engine::TypeInfo& type);
  void SerializeDictionary(const void* map, const engine::TypeInfo& type);
  void SerializeObject(const void* object, const engine::TypeInfo& type);
  void SerializeKey(const void* key, const engine::TypeInfo& type);
  void Open(char bracket);
  void Close(char bracket);
  void BeginMember(bool& first);
  void NameSeparator();

  std::string m_builder;
  bool m_includeTypeInfoForDerivedTypes = false;
  bool m_prettyPrint = false;
  bool m_includePrivateFields = false;
  std::string m_prefix;
  int m_depth = 0;
};

}  // namespace core
