#pragma once
// ReflectionUtils: the type lookups, default instances and member access the mappers and the framework
// use, over the one type registry. Only registered types are found by name, so text read from outside
// can never name a type into being; only registered constructors are ever called.
//
// Objects are addressed as (object, type): the address of an object and its exact TypeInfo, as the
// registry's own walkers take them (a Value gives both: v.Data(), *v.Type()). The member wrappers see
// public members only and throw engine::Exception for an unknown member or a value of the wrong type;
// values are exact, as the registry's get and set are (no numeric conversion on the way in).

#include <string>
#include <string_view>
#include <span>
#include <vector>

#include "engine/reflect/ordered_map.h"
#include "engine/reflect/type_info.h"
#include "engine/reflect/value.h"

namespace core {

class ReflectionUtils {
 public:
  using MemberData = engine::OrderedMap<std::string, engine::Value>;

  // The registered type of that full (or simple) name; null when unknown, logging the error
  // "无法找到类型：" + name when `is_show_error_log`.
  static const engine::TypeInfo* GetTypeByTypeFullName(std::string_view type_full_name, bool is_show_error_log);
  // The registered type of that full name in one module (a type's module is its first namespace:
  // "game" for "game::HomeStatus"); null when that module has no such type.
  static const engine::TypeInfo* GetTypefromAssemblyFullName(std::string_view assembly_name, std::string_view full_name);

  // A default instance: a null type logs "Type不可为：null"; otherwise CreateDefultInstanceAll without
  // and then with deep parameters; when both fail, logs "创建默认实例失败！Type:" + name. Failures give
  // the empty Value.
  static engine::Value CreateDefultInstance(const engine::TypeInfo* type);
  // A list gives an empty list, a value of any other non-class kind its zero ("" for text); a class is
  // built by its default constructor, else by the first registered constructor that succeeds, each
  // argument the parameter type's zero value, or (`is_deep_parameters`) a CreateDefultInstance of it.
  // When every constructor fails, logs "Type :" + name + "\n" + their failures, and gives empty.
  static engine::Value CreateDefultInstanceAll(const engine::TypeInfo& type, bool is_deep_parameters);

  static bool IsDelegate(const engine::TypeInfo& type) { return type.kind == engine::TypeKind::Callback; }

  // A public field's value, and a new value for it.
  static engine::Value GetFieldInfo(const void* object, const engine::TypeInfo& type, std::string_view field_name);
  static void SetFieldInfo(void* object, const engine::TypeInfo& type, std::string_view field_name,
                           const engine::Value& value);
  // A property's value, and a new value for it (the property of this class or its bases).
  static engine::Value GetPropertyInfo(const void* object, const engine::TypeInfo& type, std::string_view property_name);
  static void SetPropertyInfo(void* object, const engine::TypeInfo& type, std::string_view property_name,
                              const engine::Value& value);
  // Calls a registered method with `args` (`object` may be null for a static one); its result, or the
  // empty Value for one that returns nothing. What the method throws passes through.
  static engine::Value InvokMethod(void* object, const engine::TypeInfo& type, std::string_view method_name,
                                   std::span<const engine::Value> args);

  // The public fields (most derived class first), and with `is_include_property` then the readable
  // properties, as name -> value.
  static MemberData GetClassOrStructData(const void* object, const engine::TypeInfo& type, bool is_include_property);
  // Sets each public field (then, with `is_include_property`, each writable property) that `data` names;
  // names without such a member are ignored.
  static void SetClassOrStructData(void* object, const engine::TypeInfo& type, const MemberData& data,
                                   bool is_include_property);

  // The registered types derived from `parent`: those naming it as a base, or with
  // `is_contains_all_child` every descendant at any depth; in registration order.
  static std::vector<const engine::TypeInfo*> GetChildTypes(const engine::TypeInfo& parent, bool is_contains_all_child);

  // The type's name as written in source: "std::vector<game::Node>", "std::string",
  // "engine::OrderedMap<std::string, int>".
  static std::string GetTypeName4CodeFormat(const engine::TypeInfo& type);

  // A copy made member by member: containers, optionals and Values copied element by element and every
  // shared object copied too (an object shared twice in the original is shared the same way in the
  // copy), so the copy shares nothing with the original. Throws engine::Exception for an object that
  // cannot be copied, or a chain of shared objects deeper than 1000.
  static engine::Value DeepCopySelf(const engine::Value& value);
};

}  // namespace core
