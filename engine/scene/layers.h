#pragma once
// Render layers by name. An object's layer (0..31) decides which cameras see it (a camera's culling mask has
// one bit per layer). "Default" is 0 and "UI" is 5; a project may name more.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Layers {
 public:
  // The layer's number; -1 for a name that is not a layer.
  static int Index(std::string_view name);
  // Names layer `index` (0..31); false for an index outside that range or an empty name.
  static bool Define(std::string name, int index);
  // The culling mask that sees only the named layer; 0 for a name that is not a layer.
  static std::int32_t MaskOf(std::string_view name);
};

}  // namespace engine
