/*
 * Maps layer names to numbers through one table of 32 strings shared by every call, where an empty
 * entry is a layer without a name.
 */
#include "engine/scene/layers.h"

#include <array>

namespace engine {
namespace {

std::array<std::string, 32>& Names() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n;
    n[0] = "Default";
    n[5] = "UI";
    return n;
  }();
  return names;
}

}  // namespace

int Layers::Index(std::string_view name) {
  if (name.empty()) return -1;
  const auto& names = Names();
  for (int i = 0; i < 32; ++i)
    if (names[i] == name) return i;
  return -1;
}

bool Layers::Define(std::string name, int index) {
  if (index < 0 || index >= 32 || name.empty()) return false;
  Names()[index] = std::move(name);
  return true;
}

// With "UI" at index 5 the mask is 1 << 5 = 32.
std::int32_t Layers::MaskOf(std::string_view name) {
  const int i = Index(name);
  return i < 0 ? 0 : static_cast<std::int32_t>(1u << i);
}

}  // namespace engine
