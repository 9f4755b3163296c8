#pragma once
// MeshFilter holds the mesh an object shows; MeshRenderer the materials it is drawn with.
//
// Both have a shared value and an own one. The shared mesh (or material) may be used by many objects, and
// changing it changes them all; the own one (GetMesh, GetMaterial) is a per-instance copy made the first time
// it is asked for, after which the object shows its copy and the shared one is left alone.
//
// Templates choose the mesh by name (`builtinMesh`: "Sphere" with `subdivisions` and `radius`, "Cube" or
// "Quad") and the materials by resource path (`materials`); both are resolved when first needed.

#include <boost/describe/class.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

class MeshFilter : public Component {
 public:
  std::string builtinMesh;  // "" (none), "Sphere", "Cube" or "Quad"
  std::int32_t subdivisions = 3;
  float radius = 0.5f;

  // The mesh shown, shared or own; null when there is none.
  const std::shared_ptr<Mesh>& SharedMesh();
  void SetSharedMesh(std::shared_ptr<Mesh> mesh);
  // The object's own mesh, copied from the shared one on first use (an empty own mesh when there is none).
  const std::shared_ptr<Mesh>& GetMesh();
  void SetMesh(std::shared_ptr<Mesh> mesh);
  bool HasOwnMesh() const { return own_; }

  BOOST_DESCRIBE_CLASS(MeshFilter, (Component), (builtinMesh, subdivisions, radius), (), ())

 private:
  std::shared_ptr<Mesh> mesh_;
  bool own_ = false;
  bool resolved_ = false;  // the built-in name was looked at
};

class MeshRenderer : public Renderer {
 public:
  std::vector<std::string> materials;  // resource paths of the materials, one per sub-mesh

  const std::shared_ptr<Material>& SharedMaterial();
  void SetSharedMaterial(std::shared_ptr<Material> material);
  const std::vector<std::shared_ptr<Material>>& SharedMaterials();
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> list);
  // The object's own first material (made on first use; an empty own material when there is none).
  const std::shared_ptr<Material>& GetMaterial();
  // Every material as the object's own.
  const std::vector<std::shared_ptr<Material>>& GetMaterials();

  BOOST_DESCRIBE_CLASS(MeshRenderer, (Renderer), (materials), (), ())

 private:
  void Resolve();
  void MakeOwn(std::size_t slot);

  std::vector<std::shared_ptr<Material>> list_;
  std::vector<bool> own_;
  bool resolved_ = false;
};

}  // namespace engine
