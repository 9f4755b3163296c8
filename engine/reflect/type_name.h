#pragma once
// The names of a C++ type as the system uses them: the simple class name ("HomeStatus") and the
// namespace-qualified name ("game::HomeStatus"), from the demangled type id.

#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>

namespace engine {

std::string DemangledName(const std::type_info& type);
// The last name of a qualified name, template arguments left as they are: "a::b::C<d::E>" -> "C<d::E>".
std::string_view SimpleNameOf(std::string_view qualified);
// The module a qualified name belongs to: its first namespace ("game::HomeStatus" -> "game",
// "std::vector<game::Node>" -> "std"); "" for a name outside every namespace ("int").
std::string_view ModuleOf(std::string_view qualified);

template <class T>
const std::string& FullTypeName() {
  static const std::string name = DemangledName(typeid(T));
  return name;
}

template <class T>
const std::string& SimpleTypeName() {
  static const std::string name(SimpleNameOf(FullTypeName<T>()));
  return name;
}

}  // namespace engine
