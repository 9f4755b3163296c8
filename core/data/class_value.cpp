/*
 * Turns objects into named, typed JSON texts and back by reflection. Taking a snapshot walks an
 * object's fields and properties and wraps each in a BaseValue, which records the type name and
 * text and keeps the live value. Restoring walks the entries, finds the member of the same name in
 * the target, and asks the entry for its value, which comes from the cache or is rebuilt from the
 * text.
 */
#include "core/data/class_value.h"

#include <cstdint>
#include <mutex>

#include "core/json/json_utils.h"
#include "core/json/reflection_utils.h"
#include "engine/base/log.h"
#include "engine/reflect/type_registry.h"

namespace core {

namespace {

using engine::TypeInfo;
using engine::TypeKind;

std::string_view GenericDefinition(const TypeInfo& type) {
  std::string_view full = type.full_name;
  // Without a "<", find gives npos and substr keeps the whole name. The view points into the
  // type's own name, so it must not outlive the type.
  return full.substr(0, full.find('<'));
}


// The registered type of a snapshot type name: "std::vector|int" is looked up as "std::vector<int>".
const TypeInfo* LookUp(const std::string& typeName, bool generic) {
  if (!generic) return ReflectionUtils::GetTypeByTypeFullName(typeName, true);
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Splits at each bar: "engine::OrderedMap|std::string|int" gives three parts, which are joined
  // below as "engine::OrderedMap<std::string, int>".
  while (true) {
    std::size_t bar = typeName.find('|', start);
    parts.push_back(typeName.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  // With no arguments there is nothing to put between angle brackets, so the name is looked up as
  // it stands.
  if (parts.size() < 2) return ReflectionUtils::GetTypeByTypeFullName(typeName, true);
  std::string combined = parts[0] + "<";
  for (std::size_t i = 1; i < parts.size(); ++i) {
    // Each argument must be a known type itself.
    if (ReflectionUtils::GetTypeByTypeFullName(parts[i], true) == nullptr) return nullptr;
    if (i > 1) combined += ", ";
    combined += parts[i];
  }
  combined += ">";
  return ReflectionUtils::GetTypeByTypeFullName(combined, true);
}

}  // namespace

bool IsGenericType(const TypeInfo& type) {
  // Decided by kind and not by a "<" in the name, so a template of another kind counts as plain
  // and keeps its full name.
  switch (type.kind) {
    case TypeKind::List:
    case TypeKind::Map:
    case TypeKind::Optional:
    case TypeKind::Pointer: return true;
    default: return false;
  }
}

std::string SnapshotTypeName(const TypeInfo& type) {
  if (!IsGenericType(type)) return type.full_name;
  std::string name(GenericDefinition(type));
  // The key comes before the element because LookUp puts the arguments back in the order it finds
  // them.
  if (type.key) name += "|" + type.key().full_name;
  if (type.element) name += "|" + type.element().full_name;
  return name;
}

void RegisterSnapshotTypes() {
  static std::once_flag once;
  // Concurrent first callers wait here until the registration is complete. If it throws, the next
  // call tries again.
  std::call_once(once, [] {
    auto& registry = engine::TypeRegistry::Instance();
    registry.Register<BaseValue>().FieldAttribute("cacheObje", std::string(JsonUtils::kNotJsonSerialized));
    registry.Register<ClassValue>();
    registry.Register<bool>();
    registry.Register<int>();
    registry.Register<std::int64_t>();
    registry.Register<float>();
    registry.Register<double>();
    registry.Register<std::string>();
    registry.Register<std::vector<int>>();
    registry.Register<std::vector<float>>();
    registry.Register<std::vector<std::string>>();
  });
}

BaseValue::BaseValue(std::string vName, const engine::Value& vValue) { SetValue(std::move(vName), vValue); }

void BaseValue::SetValue(std::string vName, const engine::Value& vValue) {
  // Returns before anything is assigned, so an empty value leaves the earlier name, text and cache
  // in place.
  if (vValue.Empty()) return;
  RegisterSnapshotTypes();
  cacheObje = vValue;
  name = std::move(vName);
  const TypeInfo& type = *vValue.Type();
  isGeneric = IsGenericType(type);
  typeName = SnapshotTypeName(type);
  value = JsonUtils::ToJson(vValue).value_or(std::string());
}

const TypeInfo* BaseValue::ValueType() const {
  RegisterSnapshotTypes();
  return LookUp(typeName, isGeneric);
}

engine::Value BaseValue::GetValue(const TypeInfo* expected) {
  if (typeName.empty()) return {};
  const bool isString = typeName == engine::TypeOf<std::string>().full_name;
  // Tested before the cache: an entry whose value gave no JSON text yields nothing even while the
  // live value is still held, just as it would after being stored and loaded.
  if (value.empty() && !isString) return {};
  if (!cacheObje.Empty()) return cacheObje;
  // The member's own type is preferred when its snapshot name matches, so a container type that
  // was never registered can still be rebuilt. On a mismatch the stored type is used, not the
  // expected one.
  const TypeInfo* type = expected && SnapshotTypeName(*expected) == typeName ? expected : ValueType();
  if (type == nullptr) return {};
  try {
    engine::Value rebuilt;
    // An empty text is not valid JSON, so an empty string is made directly without the parser.
    if (value.empty()) {
      rebuilt = engine::Value(std::string());
    } else if (!JsonUtils::TryFromJson(rebuilt, *type, value)) {
      throw engine::Exception("the JSON text does not fit " + type->full_name);
    }
    cacheObje = rebuilt;
    return rebuilt;
  } catch (const std::exception& e) {
    engine::Debug::LogError("Error name:" + name + " value : " + value + "  typeName:" + typeName + "\n" +
                            engine::ExceptionText(e));
    return {};
  }
}

bool BaseValue::EqualTo(const BaseValue* v) const {
  // The name and the cached value take no part, so entries with different names can be equal.
  return v != nullptr && v->typeName == typeName && v->value == value;
}

ClassValue::ClassValue(const engine::Value& value, bool declaredOnly) : isDeclaredOnly(declaredOnly) {
  SetValue(value);
}

void ClassValue::SetValue(const engine::Value& value) {
  if (value.Empty()) return;
  SetValue(value.Data(), *value.Type());
}

void ClassValue::SetValue(const void* object, const TypeInfo& type) {
  if (object == nullptr) return;
  RegisterSnapshotTypes();
  // Cleared before the walk, so reusing a ClassValue does not mix the members of two objects.
  fieldValues.clear();
  propertyValues.clear();
  ScriptName = type.full_name;
  for (const engine::FieldInfo* field : type.FieldsDerivedFirst()) {
    if (field->access != engine::Access::Public) continue;
    const TypeInfo& ft = field->type();
    // A field left out here has no entry, so a later restore leaves that member of the target as
    // it is.
    if (!ft.HoldsValue(field->Address(object))) continue;
    fieldValues.emplace_back(field->name, field->Get(object));
  }
  std::vector<const engine::PropertyInfo*> properties;
  if (isDeclaredOnly) {
    for (const auto& p : type.properties) properties.push_back(&p);
  } else {
    properties = type.AllProperties();
  }
  for (const engine::PropertyInfo* property : properties) {
    if (!property->CanRead() || !property->CanWrite()) continue;
    try {
      // The property may belong to a base class, so the address is first adjusted to the owner's
      // part of the object. The const_cast is there because the object arrives as const.
      engine::Value v = property->Get(type.Upcast(const_cast<void*>(object), *property->owner));
      propertyValues.emplace_back(property->name, v);
    } catch (const std::exception&) {
      // A property that cannot be read is left out of the snapshot.
    }
  }
}

engine::Value ClassValue::GetValue(engine::Value classObj) {
  if (ScriptName.empty()) return {};
  RegisterSnapshotTypes();
  if (classObj.Empty()) {
    classObj = ReflectionUtils::CreateDefultInstance(ReflectionUtils::GetTypeByTypeFullName(ScriptName, true));
    if (classObj.Empty()) return {};
  }
  WriteInto(classObj.Data(), *classObj.Type());
  return classObj;
}

void ClassValue::WriteInto(void* object, const TypeInfo& type) {
  if (ScriptName.empty() || object == nullptr) return;
  // A different class is only logged and the restore goes on. Entries are matched by name, so
  // members that both classes have are still written.
  if (type.full_name != ScriptName) {
    engine::Debug::LogError("类型不同=》ScriptName：" + ScriptName + "  classObj:" + type.full_name);
  }
  for (BaseValue& entry : fieldValues) {
    const engine::FieldInfo* field = type.FindField(entry.name);
    if (field == nullptr || field->access != engine::Access::Public) continue;
    // Each member has its own try, so one that fails does not stop those after it.
    try {
      field->Set(object, entry.GetValue(&field->type()));
    } catch (const std::exception& e) {
      engine::Debug::LogException(e);
    }
  }
  for (BaseValue& entry : propertyValues) {
    if (entry.name.empty()) continue;
    const engine::PropertyInfo* property = type.FindProperty(entry.name);
    if (property == nullptr || !property->CanWrite()) continue;
    try {
      property->Set(type.Upcast(object, *property->owner), entry.GetValue(&property->type()));
    } catch (const std::exception& e) {
      engine::Debug::LogException(e);
    }
  }
}

}  // namespace core
