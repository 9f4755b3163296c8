#pragma once
// Settings snapshots: an object's public state as reflected field and property values, stored as JSON
// texts so that a boot configuration can carry one per application module.
//
// BaseValue is one named value: the value's type name, whether that type is generic, and its JSON text
// (JsonUtils). A generic type is named by its definition and its arguments, each argument after the
// separator "|": std::vector<int> is "std::vector|int", an OrderedMap of string to int
// "engine::OrderedMap|std::string|int". The live value is kept in `cacheObje` once set or rebuilt; it is
// not stored (marked NotJsonSerialized) and is not refreshed by a later change of `value`.
//
// ClassValue is the snapshot of one object: its class's full name, the public fields that hold a value
// (most derived class first) and the public read-write properties (only the class's own ones when
// `isDeclaredOnly`). Restoring writes them back member by member, logging and skipping what fails.
//
// Type lookups go through the type registry, so a snapshot can only name registered types; container
// types count as found when the member being restored has exactly that type.

#include <boost/describe/class.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/type_info.h"
#include "engine/reflect/value.h"

namespace core {

// "std::vector|int" for a list of int; the full name for a type that is not generic.
std::string SnapshotTypeName(const engine::TypeInfo& type);
bool IsGenericType(const engine::TypeInfo& type);

struct BaseValue {
  std::string name;
  std::string typeName;
  bool isGeneric = false;
  std::string value;
  engine::Value cacheObje;

  BaseValue() = default;
  BaseValue(std::string vName, const engine::Value& vValue);

  // Nothing for an empty value; otherwise takes the name, the type's names and the JSON text.
  void SetValue(std::string vName, const engine::Value& vValue);
  void SetValue(const engine::Value& vVlaue) { SetValue(name, vVlaue); }

  // The type named by typeName, from the registry (errors logged); null when unknown.
  const engine::TypeInfo* ValueType() const;
  // The live value: the cached one, else rebuilt from the JSON text (and cached). Empty for an empty type
  // name, for an empty text (but for a string), or when the text cannot be read (logged). `expected`, when
  // given and named exactly typeName, is used without a registry lookup.
  engine::Value GetValue(const engine::TypeInfo* expected = nullptr);
  // Present, with equal typeName and value.
  bool EqualTo(const BaseValue* v) const;
};

struct ClassValue {
  std::string ScriptName;
  std::vector<BaseValue> fieldValues;
  std::vector<BaseValue> propertyValues;
  bool isDeclaredOnly = true;

  ClassValue() = default;
  ClassValue(const engine::Value& value, bool declaredOnly);
  template <class T>
  static ClassValue Of(const T& object, bool declaredOnly = true) {
    ClassValue snapshot;
    snapshot.isDeclaredOnly = declaredOnly;
    snapshot.SetValue(&object, engine::TypeOf<T>());
    return snapshot;
  }

  // Takes a snapshot; nothing for an empty value.
  void SetValue(const engine::Value& value);
  void SetValue(const void* object, const engine::TypeInfo& type);

  // Writes the snapshot into `classObj`, or into a new object of the class named ScriptName when it is
  // empty, and gives it back. Empty when ScriptName is empty or names no registered, creatable class.
  engine::Value GetValue(engine::Value classObj = {});
  // Writes the snapshot into an existing object of `type`, in place (an object that cannot be copied).
  void WriteInto(void* object, const engine::TypeInfo& type);
};

BOOST_DESCRIBE_STRUCT(BaseValue, (), (name, typeName, isGeneric, value, cacheObje))
BOOST_DESCRIBE_STRUCT(ClassValue, (), (ScriptName, fieldValues, propertyValues, isDeclaredOnly))

// Registers the snapshot types (and the value types snapshots name most) with the type registry and marks
// `cacheObje` as not stored. Called by RegisterCoreTypes and by the snapshot operations themselves.
void RegisterSnapshotTypes();

}  // namespace core
