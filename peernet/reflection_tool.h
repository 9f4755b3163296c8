#pragma once
// ReflectionTool: the peer stack's questions to the type registry: the subclasses of a type, a type by
// its full name, and a default instance of any type. Child-type answers are cached (the registry does
// not change once the program has started), so building the serializer, service and controller tables
// costs one scan per parent type.
//
// Only registered types are ever listed or created; instances come from a type's own default
// constructor, never from constructors called with made-up arguments.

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

  // A default instance: an empty list or map, an enumeration's lowest value, a scalar's zero ("" for
  // text), a class's default construction. A null type logs "Type不可为：null"; a type that cannot be
  // made logs "创建默认实例失败！Type:" + its full name. Both give an empty Value.
  static engine::Value CreateDefultInstance(const engine::TypeInfo* type);
  static engine::Value CreateDefultInstanceAll(const engine::TypeInfo& type);
};

}  // namespace peernet
