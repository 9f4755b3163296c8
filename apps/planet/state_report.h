#pragma once
// StateReport: what a run ended with, as three hashes a recorded run and its replay must share: the vertices
// of every planet mesh (pooled ones included), the statuses entered in order, and the preferences file.
// Logged at the end of a run with --state-hash.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace planet {

class StateReport {
 public:
  // Follows the status machine from the next frame on.
  void Attach(engine::World& world);
  // "planets <hex> (<n> meshes), statuses <names joined by '>'>, preferences <hex>"; after the preferences
  // were saved.
  std::string Text(engine::World& world) const;

 private:
  void Sample();
  std::vector<std::string> statuses_;
};

}  // namespace planet
