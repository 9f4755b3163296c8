/*
 * Turns a type id into readable text and cuts qualified names with single left-to-right scans; the
 * two cutting functions return views into the caller's text, which must outlive them.
 */
#include "engine/reflect/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

std::string DemangledName(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, hence free as the deleter.
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                             std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(type.name());
}

std::string_view SimpleNameOf(std::string_view qualified) {
  // Find the last "::" outside template brackets.
  int depth = 0;
  std::size_t start = 0;
  // For "a::b::C<d::E>" start moves to 3, then 6; the "::" inside the brackets is at depth 1 and
  // is skipped.
  for (std::size_t i = 0; i < qualified.size(); ++i) {
    char c = qualified[i];
    if (c == '<') ++depth;
    else if (c == '>') --depth;
    else if (c == ':' && depth == 0 && i + 1 < qualified.size() && qualified[i + 1] == ':') start = i + 2;
  }
  return qualified.substr(start);
}

std::string_view ModuleOf(std::string_view qualified) {
  for (std::size_t i = 0; i + 1 < qualified.size(); ++i) {
    const char c = qualified[i];
    if (c == '<' || c == ' ' || c == '(') return {};  // a template or function type outside any namespace
    if (c == ':' && qualified[i + 1] == ':') return qualified.substr(0, i);
  }
  return {};
}

}  // namespace engine
