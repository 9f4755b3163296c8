/*
 * Finds types through the engine's type registry and builds default values for them. Child
 * searches compare base pointers over the flat type list, and FastGetChildTypes puts a locked
 * cache in front of that search. Creation runs from CreateDefultInstance into
 * CreateDefultInstanceAll, which tries one way of construction after another and can come back to
 * CreateDefultInstance for constructor parameters. Failure to create is passed on as an empty
 * Value.
 */
#include "peernet/reflection_tool.h"

#include <map>
#include <mutex>
#include <utility>

#include "engine/reflect/type_name.h"
#include "engine/reflect/type_registry.h"
#include "peernet/net_debug.h"

namespace peernet {
namespace {

using engine::TypeInfo;
using Key = std::pair<const TypeInfo*, bool>;

struct Cache {
  std::mutex lock;  // guards children
  std::map<Key, std::vector<const TypeInfo*>> children;
};

Cache& ChildCache() {
  static Cache cache;
  return cache;
}

void Collect(const std::vector<const TypeInfo*>& all, const TypeInfo& parent, bool deep,
             std::vector<const TypeInfo*>& out, int depth) {
  if (depth > 64) return;  // a chain deeper than any real class tree: stop rather than recurse on
  for (const TypeInfo* t : all) {
    if (t->base != &parent) continue;
    out.push_back(t);
    // Recursing right after the push gives the depth-first order. With B and D derived from A, C
    // derived from B, and registration order A, B, D, C, a deep search from A gives B, C, D.
    if (deep) Collect(all, *t, true, out, depth + 1);
  }
}

}  // namespace

std::vector<const TypeInfo*> ReflectionTool::GetAllTypeFromCurrentDomain() {
  return engine::TypeRegistry::Instance().Types();
}

std::vector<const TypeInfo*> ReflectionTool::FindFastGetChildTypes(const TypeInfo& parentType, bool isContainsAllChild) {
  std::vector<const TypeInfo*> out;
  Collect(GetAllTypeFromCurrentDomain(), parentType, isContainsAllChild, out, 0);
  return out;
}

std::vector<const TypeInfo*> ReflectionTool::FastGetChildTypes(const TypeInfo& parentType, bool isContainsAllChild) {
  auto& cache = ChildCache();
  // The flag is part of the key because the direct and the deep list of one parent differ.
  const Key key{&parentType, isContainsAllChild};
  {
    std::lock_guard lock(cache.lock);
    if (auto it = cache.children.find(key); it != cache.children.end()) return it->second;
  }
  // The search runs without the lock, so two threads may both miss and both search. emplace then
  // keeps whichever list was stored first, and both callers get a copy of that one, made before
  // the lock is released.
  auto found = FindFastGetChildTypes(parentType, isContainsAllChild);
  std::lock_guard lock(cache.lock);
  return cache.children.emplace(key, std::move(found)).first->second;
}

const TypeInfo* ReflectionTool::GetTypeByTypeFullName(std::string_view typeFullName, bool isShowErrorLog) {
  if (typeFullName.empty()) return nullptr;
  const TypeInfo* type = engine::TypeRegistry::Instance().FindFull(typeFullName);
  if (type == nullptr && isShowErrorLog) NetDebug::LogError("无法找到类型：" + std::string(typeFullName));
  return type;
}

const TypeInfo* ReflectionTool::GetTypefromAssemblyFullName(std::string_view AssemblyName, std::string_view fullName) {
  const TypeInfo* type = engine::TypeRegistry::Instance().FindFull(fullName);
  // The null test has to come first, since ModuleOf reads the name of the type found.
  if (type == nullptr || engine::ModuleOf(type->full_name) != AssemblyName) return nullptr;
  return type;
}

engine::Value ReflectionTool::CreateBaseTypeDefultInstance(const TypeInfo& typeClass) {
  switch (typeClass.kind) {
    case engine::TypeKind::Bool:
    case engine::TypeKind::Int:
    case engine::TypeKind::Float:
    case engine::TypeKind::Double:
    case engine::TypeKind::String:
      return engine::Value::Default(typeClass);
    default:
      return {};
  }
}

engine::Value ReflectionTool::CreateDefultInstanceAll(const TypeInfo& type, bool isDeepParameters) {
  if (type.kind == engine::TypeKind::List) return engine::Value::Default(type);
  if (type.kind == engine::TypeKind::Enum && !type.enum_members.empty()) {
    // The lowest value, the values compared as unsigned numbers.
    const auto* lowest = &type.enum_members.front();
    // Seen as unsigned, -1 is the largest number, so members -1, 0 and 2 give 0. On equal values
    // the earlier member stays.
    for (const auto& m : type.enum_members)
      if (static_cast<std::uint64_t>(m.value) < static_cast<std::uint64_t>(lowest->value)) lowest = &m;
    engine::Value v = engine::Value::Default(type);
    if (!v.Empty()) type.WriteInteger(v.Data(), lowest->value);
    return v;
  }
  if (engine::Value base = CreateBaseTypeDefultInstance(type); !base.Empty()) return base;
  if (type.kind == engine::TypeKind::Void || type.kind == engine::TypeKind::Callback) return {};
  if (engine::Value made = engine::Value::Default(type); !made.Empty()) return made;
  if (type.kind != engine::TypeKind::Class || type.is_abstract) return {};
  // Deep parameters go back through CreateDefultInstance, so a parameter type's own registered
  // constructors are tried too, and a parameter that cannot be made is logged under its own type
  // name.
  return engine::ConstructWithRegistered(
      type,
      [isDeepParameters](const engine::ParamInfo& p) {
        return isDeepParameters ? CreateDefultInstance(&p.type()) : engine::Value::Default(p.type());
      },
      nullptr);
}

engine::Value ReflectionTool::CreateDefultInstance(const TypeInfo* type) {
  if (type == nullptr) {
    NetDebug::LogError("Type不可为：null");
    return {};
  }
  engine::Value v = CreateDefultInstanceAll(*type, true);
  if (v.Empty()) NetDebug::LogError("创建默认实例失败！Type:" + type->full_name);
  return v;
}

}  // namespace peernet
