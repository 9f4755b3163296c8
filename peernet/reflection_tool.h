#pragma once
// ReflectionTool: the peer stack's questions to the type registry: the subclasses of a type, a type by
// its full name, and a default instance of any type. Child-type answers are cached (the registry does
// not change once the program has started), so building the serializer, service and controller tables
// costs one scan per parent type.
//
// Only registered types are ever listed or created, and only through their default constructor or the
// constructors registered with them (TypeBuilder::Constructor), never any other.

#include <string_view>
#include <vector>

#include "engine/reflect/type_info.h"
#include "engine/reflect/value.h"

namespace peernet {

class ReflectionTool {
 public:
  static bool IsDelegate(const engine::TypeInfo& type) { return type.kind == engine::TypeKind::Callback; }

  // Every registered type, in registration order.
  static std::vector<const engine::TypeInfo*> GetAllTypeFromCurrentDomain();

  // The registered types whose direct base is `parentType`, in registration order; with
  // `isContainsAllChild`, each followed at once by its own descendants (depth first). Cached.
  static std::vector<const engine::TypeInfo*> FastGetChildTypes(const engine::TypeInfo& parentType,
                                                                bool isContainsAllChild);
  // The same search, uncached.
  static std::vector<const engine::TypeInfo*> FindFastGetChildTypes(const engine::TypeInfo& parentType,
                                                                    bool isContainsAllChild);
  static std::vector<const engine::TypeInfo*> GetChildTypes(const engine::TypeInfo& parentType,
                                                            bool isContainsAllChild) {
    return FindFastGetChildTypes(parentType, isContainsAllChild);
  }

  // Null for an empty name; an unknown name logs "无法找到类型：" + the name when asked to.
  static const engine::TypeInfo* GetTypeByTypeFullName(std::string_view typeFullName, bool isShowErrorLog);

  // The registered type of that full name in the one named module (a type's module is its first
  // namespace: "peernet" for "peernet::LoginService"); null when that module has no such type.
  static const engine::TypeInfo* GetTypefromAssemblyFullName(std::string_view AssemblyName, std::string_view fullName);

  // A default instance: CreateDefultInstanceAll with deep parameters. A null type logs "Type不可为：null";
  // a type that cannot be made logs "创建默认实例失败！Type:" + its full name. Both give an empty Value.
  static engine::Value CreateDefultInstance(const engine::TypeInfo* type);
  // In order: a list gives an empty list; an enumeration its lowest value (compared as unsigned
  // numbers); a base type its zero (CreateBaseTypeDefultInstance); then the default constructor; then
  // each registered constructor in turn, its arguments CreateDefultInstance of each parameter type
  // (`isDeepParameters`) or else the parameter type's zero value. Empty when nothing succeeds.
  static engine::Value CreateDefultInstanceAll(const engine::TypeInfo& type, bool isDeepParameters = true);
  // The zero value of a base type (booleans, every integer width and character, float, double) and ""
  // for text; an empty Value for every other type.
  static engine::Value CreateBaseTypeDefultInstance(const engine::TypeInfo& typeClass);
};

}  // namespace peernet
