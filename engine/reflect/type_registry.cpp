/*
 * Keeps pointers to registered TypeInfo objects in registration order and by full name, simple
 * name and typeid, and creates objects by name through them. Registration fills these indexes
 * together under the exclusive lock; lookups share that lock and return the stored pointers.
 * Creation by name looks the type up, checks it against the requested base and only then
 * constructs, so a refused request has built nothing.
 */
#include "engine/reflect/type_registry.h"

#include <algorithm>
#include <string>

#include "engine/base/log.h"

namespace engine {

TypeRegistry& TypeRegistry::Instance() {
  static TypeRegistry registry;
  return registry;
}

void TypeRegistry::Add(TypeInfo& info) {
  std::unique_lock lock(index_lock_);
  // The typeid decides what is a duplicate. Checking before the first insertion keeps a repeat
  // from entering the simple-name list twice, which would make a type ambiguous with itself.
  if (by_id_.count(std::type_index(*info.id))) return;
  order_.push_back(&info);
  by_id_.emplace(std::type_index(*info.id), &info);
  by_full_[info.full_name].push_back(&info);
  by_simple_[info.name].push_back(&info);
}

const TypeInfo* TypeRegistry::FindFull(std::string_view name) const {
  std::shared_lock lock(index_lock_);
  auto it = by_full_.find(name);
  // If types share a full name, the first registered wins.
  return it == by_full_.end() ? nullptr : it->second.front();
}

const TypeInfo* TypeRegistry::FindSimple(std::string_view name) const {
  std::shared_lock lock(index_lock_);
  auto it = by_simple_.find(name);
  if (it == by_simple_.end()) return nullptr;
  if (it->second.size() == 1) return it->second.front();
  // `it` must not be used after this point, since a registration may now change the index.
  // Unlocking also keeps logging outside the index lock.
  lock.unlock();
  bool first = false;
  {
    std::lock_guard warned(warned_lock_);
    first = warned_.emplace(name).second;
  }
  if (first) {
    Debug::LogWarning("TypeRegistry: the simple name ->" + std::string(name) +
                      "<- is ambiguous (several registered types share it); use the full name");
  }
  return nullptr;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  // Each lookup locks for itself. Holding index_lock_ here would lock a non-recursive mutex twice
  // on one thread.
  if (const TypeInfo* t = FindFull(name)) return t;
  return FindSimple(name);
}

const TypeInfo* TypeRegistry::Find(std::type_index id) const {
  std::shared_lock lock(index_lock_);
  auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::Types() const {
  std::shared_lock lock(index_lock_);
  return order_;
}

std::vector<const TypeInfo*> TypeRegistry::DerivedFrom(const TypeInfo& base) const {
  std::shared_lock lock(index_lock_);
  std::vector<const TypeInfo*> out;
  for (const TypeInfo* t : order_) {
    if (t != &base && t->IsA(base) && t->Creatable()) out.push_back(t);
  }
  return out;
}

TypeRegistry::Made TypeRegistry::CreateAs(std::string_view name, const TypeInfo& base, bool base_deletes,
                                          std::string* why) const {
  auto fail = [why](std::string reason) {
    if (why) *why = std::move(reason);
    return Made{};
  };
  const TypeInfo* type = Find(name);
  if (!type) return fail("no registered type has that name");
  if (!type->Creatable()) return fail("the type is abstract or has no default constructor");
  if (!type->IsA(base)) return fail("the type is not a " + base.full_name);
  // An object of exactly the base type can be deleted through it without a virtual destructor.
  // CreateShared passes true because its deleter uses the created type.
  if (type != &base && !base_deletes) return fail("the base type has no virtual destructor");
  void* object = type->new_default();
  // The Base part may lie at another address than the whole object, so both pointers are kept:
  // callers use as_base, the shared deleter needs object.
  return Made{object, type->Upcast(object, base), type};
}

void TypeRegistry::ThrowCreateFailed(std::string_view name, const std::string& why) {
  throw Exception("Cannot create ->" + std::string(name) + "<-: " + why);
}

Value ConstructWithRegistered(const TypeInfo& type, const std::function<Value(const ParamInfo&)>& argument,
                              std::string* failures) {
  constexpr int kMaxNesting = 8;
  thread_local int nesting = 0;
  auto note = [failures](const std::string& text) {
    if (failures) *failures += text + "\n";
  };
  // The count is per thread and spans all types: eight calls may be active, and a ninth sees
  // nesting at 8 and returns empty.
  if (nesting >= kMaxNesting) {
    note("->" + type.full_name + "<-: constructor arguments nested too deep");
    return {};
  }
  ++nesting;
  // Declared after the increment, so the count drops on every exit, including exceptions the catch
  // below does not handle.
  struct Leave {
    ~Leave() { --nesting; }
  } leave;
  for (const MethodInfo& ctor : type.constructors) {
    try {
      std::vector<Value> args;
      args.reserve(ctor.params.size());
      for (const ParamInfo& p : ctor.params) args.push_back(argument(p));
      Value made = ctor.Invoke(nullptr, args);
      // An empty result moves on to the next constructor without adding a note.
      if (!made.Empty()) return made;
    } catch (const std::exception& e) {
      note(ExceptionText(e));
    }
  }
  return {};
}

namespace detail {

const TypeInfo* FindRegisteredType(const std::type_info& id) {
  return TypeRegistry::Instance().Find(std::type_index(id));
}

void CheckParamNames(const TypeInfo& owner, std::string_view method, std::size_t arity, std::size_t names) {
  // Builder names default to an empty list, so a two-parameter method declared without names
  // throws here with arity 2 and names 0.
  if (names != arity) {
    throw Exception("Method ->" + owner.full_name + "::" + std::string(method) + "<- has " + std::to_string(arity) +
                    " parameter(s) but " + std::to_string(names) + " name(s) were given");
  }
}

void ThrowNoSuchMember(const TypeInfo& owner, std::string_view kind, std::string_view name) {
  throw Exception("->" + owner.full_name + "<- declares no " + std::string(kind) + " ->" + std::string(name) + "<-");
}

void ThrowArgumentType(const MethodInfo& method, std::size_t index, const Value& arg) {
  const ParamInfo& p = method.params[index];
  throw Exception("Method ->" + method.owner->full_name + "::" + method.name + "<- parameter ->" + p.name +
                  "<- is ->" + p.type().full_name + "<-, the argument is ->" + std::string(arg.TypeName()) + "<-");
}

}  // namespace detail

}  // namespace engine
