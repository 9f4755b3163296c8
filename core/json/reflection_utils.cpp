/*
 * Gives access to registered types and their members by name, builds default instances and makes
 * deep copies, all driven by TypeInfo. Lookups go to the shared TypeRegistry, while member access
 * resolves a name first and then reads, writes or calls through the member's own record. Default
 * construction tries plain arguments before recursively built ones. Deep copying starts from an
 * ordinary Value copy and then walks copy and original side by side to part the objects they
 * share.
 */
#include "core/json/reflection_utils.h"

#include <unordered_map>
#include <utility>

#include "engine/base/log.h"
#include "engine/reflect/type_name.h"
#include "engine/reflect/type_registry.h"

namespace core {

using engine::FieldInfo;
using engine::MethodInfo;
using engine::PropertyInfo;
using engine::TypeInfo;
using engine::TypeKind;
using engine::Value;

namespace {

// Throws in every case, which lets the lookups below use their pointer straight after the null
// check without a further branch.
[[noreturn]] void NoSuch(const TypeInfo& type, std::string_view kind, std::string_view name) {
  throw engine::Exception("->" + type.full_name + "<- has no public " + std::string(kind) + " ->" + std::string(name) +
                          "<-");
}

const FieldInfo& PublicField(const TypeInfo& type, std::string_view name) {
  const FieldInfo* f = type.FindField(name);
  // A non-public field is reported just like a missing one, so callers can't tell the two apart
  // from the error.
  if (f == nullptr || f->access != engine::Access::Public) NoSuch(type, "field", name);
  return *f;
}

const PropertyInfo& Property(const TypeInfo& type, std::string_view name) {
  const PropertyInfo* p = type.FindProperty(name);
  if (p == nullptr) NoSuch(type, "property", name);
  return *p;
}

// The in-place deepening of a copy made by the copy constructor: every shared object the copy still
// shares with the original is replaced by a copy of its own, once per original object.
class DeepCopier {
 public:
  // Both addresses must hold values of this same type, with the copy freshly made from the
  // original, since the walk pairs their parts by field, index or key. The original is only read;
  // its const is cast away because the container accessors take mutable pointers.
  void Deepen(void* copy, const void* original, const TypeInfo& type) {
    switch (type.kind) {
      case TypeKind::Class:
        for (const FieldInfo& f : type.Fields()) Deepen(f.Address(copy), f.Address(original), f.type());
        break;
      case TypeKind::List: {
        const std::size_t n = type.list->size(copy);
        for (std::size_t i = 0; i < n; ++i) {
          void* at = type.list->at(copy, i);
          if (at == nullptr) return;  // vector<bool>: plain values, nothing shared
          Deepen(at, type.list->at(const_cast<void*>(original), i), type.element());
        }
        break;
      }
      case TypeKind::Map:
        type.map->for_each(copy, [&](const void* key, void* value) {
          // Entries are paired by key, not by position, and only the mapped values are deepened;
          // the keys stay as the copy constructor made them.
          if (const void* from = type.map->find(const_cast<void*>(original), key)) Deepen(value, from, type.element());
        });
        break;
      case TypeKind::Optional:
        if (void* at = type.optional->value(copy))
          Deepen(at, type.optional->value(const_cast<void*>(original)), type.element());
        break;
      case TypeKind::Object: {
        auto* held = static_cast<Value*>(copy);
        const auto* from = static_cast<const Value*>(original);
        // The walk continues with the type the Value holds at run time, because the static type
        // here says no more than that it is a Value.
        if (!held->Empty()) Deepen(held->Data(), from->Data(), *held->Type());
        break;
      }
      case TypeKind::Pointer:
        DeepenPointer(copy, original, type);
        break;
      default:
        break;  // scalars, texts, callbacks and opaque handles: the copy constructor's copy is the copy
    }
  }

 private:
  void DeepenPointer(void* copy, const void* original, const TypeInfo& type) {
    // The pointee is read from the original, whose pointer is left unchanged by the walk, so its
    // address can identify the object however far the copy has been altered.
    const engine::Pointee target = type.pointer->get(original);
    if (target.address == nullptr) return;
    // The pointer type is part of the key because copy_assign below works on two pointers of that
    // one type, and the map stores them as untyped addresses.
    const Key key{target.address, &type};
    if (auto it = copies_.find(key); it != copies_.end()) {
      type.copy_assign(copy, it->second);  // shared in the original: shared in the copy
      return;
    }
    // Depth counts pointers being followed at the moment, not objects in total: siblings reuse the
    // same level, and the 1001st nested pointer throws before it is replaced. The limit keeps a
    // long linked chain from exhausting the call stack.
    if (++depth_ > kMaxDepth) throw engine::Exception("DeepCopySelf: shared objects nested deeper than 1000");
    // The copy is made from the pointee's own reported type rather than the pointer's element
    // type, and the walk below goes on with that same type.
    void* made = type.pointer->reset_to_copy(copy, *target.type, target.address);
    // This must be recorded before going deeper: when A points to B and B back to A, the walk
    // meets A again inside B, finds this entry and links to the copy. Recorded afterwards, the
    // cycle would run on until the depth limit.
    copies_.emplace(key, copy);
    Deepen(made, target.address, *target.type);
    --depth_;
  }

  static constexpr int kMaxDepth = 1000;
  // The standard library has no hash for std::pair. Shifting one half keeps the combination from
  // being symmetric in the two addresses.
  struct KeyHash {
    std::size_t operator()(const std::pair<const void*, const TypeInfo*>& k) const {
      return std::hash<const void*>()(k.first) ^ (std::hash<const void*>()(k.second) << 1);
    }
  };
  using Key = std::pair<const void*, const TypeInfo*>;
  std::unordered_map<Key, void*, KeyHash> copies_;  // original object -> the copy's pointer to its copy
  int depth_ = 0;
};

}  // namespace

const TypeInfo* ReflectionUtils::GetTypeByTypeFullName(std::string_view name, bool is_show_error_log) {
  const TypeInfo* type = engine::TypeRegistry::Instance().Find(name);
  if (type == nullptr && is_show_error_log) engine::Debug::LogError("无法找到类型：" + std::string(name));
  return type;
}

const TypeInfo* ReflectionUtils::GetTypefromAssemblyFullName(std::string_view assembly_name, std::string_view full_name) {
  const TypeInfo* type = engine::TypeRegistry::Instance().FindFull(full_name);
  // The name is looked up across the whole registry first and the module compared afterwards, so a
  // type that exists in another module gives null and no log entry.
  if (type == nullptr || engine::ModuleOf(type->full_name) != assembly_name) return nullptr;
  return type;
}

Value ReflectionUtils::CreateDefultInstance(const TypeInfo* type) {
  if (type == nullptr) {
    engine::Debug::LogError("Type不可为：null");
    return {};
  }
  // The first pass gives constructors plain default arguments, and the second builds each argument
  // through this same function. A failed first pass has already logged its reasons, so an error in
  // the log doesn't mean that the final result is empty.
  Value made = CreateDefultInstanceAll(*type, false);
  if (made.Empty()) made = CreateDefultInstanceAll(*type, true);
  if (made.Empty()) engine::Debug::LogError("创建默认实例失败！Type:" + type->name);
  return made;
}

Value ReflectionUtils::CreateDefultInstanceAll(const TypeInfo& type, bool is_deep_parameters) {
  // These two kinds have no default to build, so the result is empty without a log entry here;
  // CreateDefultInstance logs its own error for them.
  if (type.kind == TypeKind::Void || type.kind == TypeKind::Object) return {};
  if (type.kind != TypeKind::Class) return Value::Default(type);
  // A concrete class with a default constructor ends here, so the registered constructors and the
  // deep flag matter only to classes without one.
  if (!type.is_abstract && type.construct) return Value::Default(type);
  std::string failures;
  if (!type.is_abstract) {
    Value made = engine::ConstructWithRegistered(
        type,
        [is_deep_parameters](const engine::ParamInfo& p) {
          // An argument built this way goes through both passes for its own type, so a parameter
          // class may in turn need constructed arguments.
          return is_deep_parameters ? CreateDefultInstance(&p.type()) : Value::Default(p.type());
        },
        &failures);
    if (!made.Empty()) return made;
  } else {
    failures = "the type is abstract\n";
  }
  // With no constructor registered there was nothing to try, so this reason is put in place of the
  // collected text. An abstract type keeps the reason set above.
  if (type.constructors.empty() && !type.is_abstract) failures = "no default or registered constructor\n";
  engine::Debug::LogError("Type :" + type.name + "\n" + failures);
  return {};
}

Value ReflectionUtils::GetFieldInfo(const void* object, const TypeInfo& type, std::string_view field_name) {
  return PublicField(type, field_name).Get(object);
}

void ReflectionUtils::SetFieldInfo(void* object, const TypeInfo& type, std::string_view field_name, const Value& value) {
  PublicField(type, field_name).Set(object, value);
}

Value ReflectionUtils::GetPropertyInfo(const void* object, const TypeInfo& type, std::string_view property_name) {
  const PropertyInfo& p = Property(type, property_name);
  // The property may be registered by a base class, whose part can lie at a different address
  // inside the object, so the address is moved to the owner before the getter runs. The setter
  // below needs the same step.
  return p.Get(type.Upcast(const_cast<void*>(object), *p.owner));
}

void ReflectionUtils::SetPropertyInfo(void* object, const TypeInfo& type, std::string_view property_name,
                                      const Value& value) {
  const PropertyInfo& p = Property(type, property_name);
  p.Set(type.Upcast(object, *p.owner), value);
}

Value ReflectionUtils::InvokMethod(void* object, const TypeInfo& type, std::string_view method_name,
                                  std::span<const Value> args) {
  const MethodInfo* m = type.FindMethod(method_name);
  if (m == nullptr) NoSuch(type, "method", method_name);
  // A static method needs no object and a null address has no base part to find, so in both cases
  // the owner stays null.
  void* owner = m->is_static || object == nullptr ? nullptr : type.Upcast(object, *m->owner);
  return m->Invoke(owner, args);
}

ReflectionUtils::MemberData ReflectionUtils::GetClassOrStructData(const void* object, const TypeInfo& type,
                                                                  bool is_include_property) {
  MemberData out;
  for (const FieldInfo* f : type.FieldsDerivedFirst())
    if (f->access == engine::Access::Public) out[f->name] = f->Get(object);
  if (!is_include_property) return out;
  // Properties are stored after the fields, so a property with the same name as a public field
  // replaces that field's value in the result.
  for (const PropertyInfo* p : type.AllProperties())
    if (p->CanRead()) out[p->name] = p->Get(type.Upcast(const_cast<void*>(object), *p->owner));
  return out;
}

void ReflectionUtils::SetClassOrStructData(void* object, const TypeInfo& type, const MemberData& data,
                                           bool is_include_property) {
  // The loop runs over the type's members and looks each up in the data, which is why unknown
  // names are passed over. Fields are set before properties, so property setters run on an object
  // whose fields are already filled and have the last word.
  for (const FieldInfo* f : type.FieldsDerivedFirst()) {
    if (f->access != engine::Access::Public) continue;
    if (auto it = data.find(f->name); it != data.end()) f->Set(object, it->second);
  }
  if (!is_include_property) return;
  for (const PropertyInfo* p : type.AllProperties()) {
    if (!p->CanWrite()) continue;
    if (auto it = data.find(p->name); it != data.end()) p->Set(type.Upcast(object, *p->owner), it->second);
  }
}

std::vector<const TypeInfo*> ReflectionUtils::GetChildTypes(const TypeInfo& parent, bool is_contains_all_child) {
  std::vector<const TypeInfo*> out;
  for (const TypeInfo* t : engine::TypeRegistry::Instance().Types()) {
    if (t == &parent) continue;
    bool child = false;
    if (is_contains_all_child) {
      child = t->IsA(parent);
    } else {
      // A type may have several bases, and a match with one of them is enough. The comparison is
      // by TypeInfo address, so grandchildren don't match here.
      for (const engine::BaseLink& b : t->bases) child |= b.type == &parent;
    }
    if (child) out.push_back(t);
  }
  return out;
}

std::string ReflectionUtils::GetTypeName4CodeFormat(const TypeInfo& type) {
  switch (type.kind) {
    case TypeKind::String: return "std::string";
    case TypeKind::Object: return "engine::Value";
    case TypeKind::List: return "std::vector<" + GetTypeName4CodeFormat(type.element()) + ">";
    case TypeKind::Optional: return "std::optional<" + GetTypeName4CodeFormat(type.element()) + ">";
    case TypeKind::Pointer: return "std::shared_ptr<" + GetTypeName4CodeFormat(type.element()) + ">";
    case TypeKind::Map: {
      // Both map containers share one TypeKind, so the full name has to tell them apart. Their
      // spelling is rebuilt from key and element, which leaves out comparator and allocator
      // arguments.
      const bool ordered = type.full_name.starts_with("engine::OrderedMap<");
      return std::string(ordered ? "engine::OrderedMap<" : "std::map<") + GetTypeName4CodeFormat(type.key()) + ", " +
             GetTypeName4CodeFormat(type.element()) + ">";
    }
    default: break;
  }
  // The demangled name, with the standard library's inner spellings put back as source writes them.
  std::string name = type.full_name;
  auto replace_all = [&name](std::string_view from, std::string_view to) {
    for (std::size_t at = name.find(from); at != std::string::npos; at = name.find(from, at + to.size()))
      name.replace(at, from.size(), to);
  };
  // This replacement has to come first: the long string spelling contains both "std::__cxx11::"
  // and "> >", so either of the later ones would alter it and it would no longer match.
  replace_all("std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >", "std::string");
  replace_all("std::__cxx11::", "std::");
  replace_all("> >", ">>");
  return name;
}

Value ReflectionUtils::DeepCopySelf(const Value& value) {
  if (value.Empty()) return {};
  Value copy = value;  // the copy constructor's copy, then every shared part copied in turn
  // Each call uses a new copier, so its table of copied objects and its depth start empty, and
  // sharing is preserved within one call but not between two.
  DeepCopier().Deepen(copy.Data(), value.Data(), *value.Type());
  return copy;
}

}  // namespace core
