/*
 * Sums up a finished run in one line that can be compared with another run's. While the game runs,
 * a hook at the start of each frame notes changes of the status name. At the end, Text walks the
 * scene tree to hash the planet meshes, joins the noted names and hashes the preferences file as
 * it is on disk, so main saves the preferences first.
 */
#include "state_report.h"

#include <bit>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>

#include "core/app/application_status_manager.h"
#include "engine/base/player_prefs.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace planet {
namespace {

// FNV-1a, 64 bits: enough to tell two runs apart, and the same on every machine.
struct Fnv {
  std::uint64_t h = 0xcbf29ce484222325ull;
  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  }
  std::string Hex() const {
    // Sixteen digits and the terminator; leading zeros are kept so that the hashes have equal
    // length.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
  }
};

// Visits an object before its children. All meshes feed one running hash, so the order of roots
// and children counts as much as the vertices do.
void Walk(engine::SceneObject& object, Fnv& hash, int& meshes) {
  if (object.CompareTag("Planet")) {
    if (auto* filter = object.GetComponent<engine::MeshFilter>()) {
      if (const auto& mesh = filter->SharedMesh()) {
        hash.Bytes(object.Name().data(), object.Name().size());
        for (const engine::Vector3& v : mesh->Vertices()) {
          // Hashes the exact bits of each coordinate, so the smallest difference shows; even 0.0
          // and -0.0 differ.
          const std::uint32_t bits[3] = {std::bit_cast<std::uint32_t>(v.x), std::bit_cast<std::uint32_t>(v.y),
                                         std::bit_cast<std::uint32_t>(v.z)};
          hash.Bytes(bits, sizeof bits);
        }
        ++meshes;
      }
    }
  }
  for (engine::SceneObject* child : object.GetPlacement().Children()) Walk(*child, hash, meshes);
}

}  // namespace

void StateReport::Attach(engine::World& world) {
  // The hook calls back into this object, so the report has to stay in place while frames run.
  world.FrameStartHooks().Add<&StateReport::Sample>(this);
}

void StateReport::Sample() {
  const std::string& now = core::ApplicationStatusManager::s_currentAppStatusName;
  // Only a change is recorded: Menu, Menu, Game, Menu over four frames becomes Menu>Game>Menu.
  if (!now.empty() && (statuses_.empty() || statuses_.back() != now)) statuses_.push_back(now);
}

std::string StateReport::Text(engine::World& world) const {
  Fnv planets;
  int meshes = 0;
  for (engine::SceneObject* root : world.RootObjects()) Walk(*root, planets, meshes);
  std::string statuses;
  for (const std::string& s : statuses_) statuses += (statuses.empty() ? "" : ">") + s;
  Fnv prefs;
  // A file that cannot be opened gives no bytes, and the hash stays at its starting value.
  std::ifstream in(engine::PlayerPrefs::FilePath(), std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  prefs.Bytes(bytes.data(), bytes.size());
  return "planets " + planets.Hex() + " (" + std::to_string(meshes) + " meshes), statuses " + statuses +
         ", preferences " + prefs.Hex();
}

}  // namespace planet
