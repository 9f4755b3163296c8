#pragma once
// ReflectionUtils: the type lookups and default instances the mappers and the framework use, over the
// one type registry. Only registered types are found by name, so text read from outside can never name a
// type into being.

#include <string_view>

#include "engine/reflect/type_info.h"
#include "engine/reflect/value.h"

namespace core {

class ReflectionUtils {
 public:
  // The registered type of that full (or simple) name; null when unknown, logging the error
  // "无法找到类型：" + name when `is_show_error_log`.
  static const engine::TypeInfo* GetTypeByTypeFullName(std::string_view type_full_name, bool is_show_error_log);

  // A default instance: a null type logs "Type不可为：null"; a type that cannot be default-constructed
  // (abstract, no default constructor) logs "创建默认实例失败！Type:" + name. Both give the empty Value.
  static engine::Value CreateDefultInstance(const engine::TypeInfo* type);

  static bool IsDelegate(const engine::TypeInfo& type) { return type.kind == engine::TypeKind::Callback; }
};

}  // namespace core
