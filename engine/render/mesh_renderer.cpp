/*
 * Gives an object its mesh and materials, looked up on first use and replaced by private copies
 * once a caller asks for its own. Shared and own values live in the same slot, with a flag telling
 * which it holds, so after GetMesh or GetMaterial the shared getters return the copy too. The
 * setters replace the slot and set the flag anew.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/base/log.h"
#include "engine/scene/scene_object.h"

namespace engine {

// ---- mesh filter ----------------------------------------------------------------------------------

const std::shared_ptr<Mesh>& MeshFilter::SharedMesh() {
  if (!resolved_) {
    // Set before the lookup, so an unknown name is logged once and not on every call.
    resolved_ = true;
    if (!mesh_ && !builtinMesh.empty()) {
      mesh_ = BuiltinMesh(builtinMesh, subdivisions, radius);
      if (!mesh_) Debug::LogError("MeshFilter on " + Owner().Name() + ": no built-in mesh ->" + builtinMesh + "<-");
    }
  }
  return mesh_;
}

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
  resolved_ = true;
  mesh_ = std::move(mesh);
  own_ = false;
}

const std::shared_ptr<Mesh>& MeshFilter::GetMesh() {
  if (!own_) {
    const auto& shared = SharedMesh();
    // `shared` refers to mesh_ itself; the right side is finished before the assignment, so the
    // source is still alive while it is cloned.
    mesh_ = shared ? shared->Clone(shared->Name() + " Instance") : std::make_shared<Mesh>("Mesh Instance");
    own_ = true;
  }
  return mesh_;
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> mesh) {
  resolved_ = true;
  mesh_ = std::move(mesh);
  // A null mesh does not count as own, so the next GetMesh makes an empty one.
  own_ = mesh_ != nullptr;
}

// ---- mesh renderer --------------------------------------------------------------------------------

void MeshRenderer::Resolve() {
  if (resolved_) return;
  resolved_ = true;
  for (const auto& path : materials) {
    auto m = Resources::Load<Material>(path);
    if (!m) Debug::LogError("MeshRenderer on " + Owner().Name() + ": no material ->" + path + "<-");
    // A failed load keeps its null entry, so slot numbers still match the paths in `materials`.
    list_.push_back(std::move(m));
  }
  own_.assign(list_.size(), false);
}

const std::shared_ptr<Material>& MeshRenderer::SharedMaterial() {
  Resolve();
  static const std::shared_ptr<Material> none;
  return list_.empty() ? none : list_[0];
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  Resolve();
  if (list_.empty()) {
    list_.push_back(std::move(material));
    own_.push_back(false);
  } else {
    list_[0] = std::move(material);
    own_[0] = false;
  }
}

const std::vector<std::shared_ptr<Material>>& MeshRenderer::SharedMaterials() {
  Resolve();
  return list_;
}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> list) {
  // Marks the paths as resolved without loading them; otherwise a later Resolve would append them
  // to this list.
  resolved_ = true;
  list_ = std::move(list);
  own_.assign(list_.size(), false);
}

void MeshRenderer::MakeOwn(std::size_t slot) {
  if (own_[slot]) return;
  list_[slot] = list_[slot] ? list_[slot]->Instance() : std::make_shared<Material>("Default (Instance)");
  own_[slot] = true;
}

const std::shared_ptr<Material>& MeshRenderer::GetMaterial() {
  Resolve();
  if (list_.empty()) {
    list_.push_back(nullptr);
    own_.push_back(false);
  }
  MakeOwn(0);
  return list_[0];
}

const std::vector<std::shared_ptr<Material>>& MeshRenderer::GetMaterials() {
  Resolve();
  for (std::size_t i = 0; i < list_.size(); ++i) MakeOwn(i);
  return list_;
}

}  // namespace engine
