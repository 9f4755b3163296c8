#pragma once
// The planet's dents: MeshDeformer gives the vertices of its object's own mesh a velocity where something
// pushes, and every frame damps the velocities, moves the vertices on, uploads them and recomputes the normals.
// A dent is never healed by itself; only a reset puts the first shape back.

#include <boost/describe/class.hpp>
#include <memory>
#include <vector>

#include "core/events/global_event.h"
#include "engine/scene/component.h"
#include "engine/math/math.h"
#include "game/vertex_deformation.h"

namespace engine {
class Mesh;
}

namespace game {

// What a push reaches: the deformer of whatever was hit, or nothing.
class BaseMeshDeformer : public engine::Component {
 public:
  virtual void AddDeformingForce(engine::Vector3 point, float force, engine::Vector3 dir, float radius);

  BOOST_DESCRIBE_CLASS(BaseMeshDeformer, (engine::Component), (), (), ())
};

class MeshDeformer : public BaseMeshDeformer {
 public:
  float damping = 0;  // velocity damping per second (a template value)

  // Reads the mesh of this object's mesh filter (its own instance) and sets up the arrays; velocities zeroed.
  void Refresh();
  // Every vertex back where Refresh found it, uploaded with new normals. Velocities are kept: a vertex still
  // moving drifts on from its restored place until damped.
  void ResetMesh();
  void UpdateVertex(int i);
  void AddDeformingForce(engine::Vector3 point, float force, engine::Vector3 dir, float radius) override;
  void AddForceToVertex(int i, engine::Vector3 point, float force, engine::Vector3 dir, float radius);
  static float RemapValue(float oMax, float oMin, float nMax, float nMin, float curValue);

  // The per-frame step without the developer key: integrate, and upload with new normals when anything moved.
  void StepDeformation();

  const std::vector<engine::Vector3>& OriginalVertices() const { return originalVertices; }
  const std::vector<engine::Vector3>& DisplacedVertices() const { return displacedVertices; }
  const std::vector<engine::Vector3>& VertexVelocities() const { return vertexVelocities; }
  std::shared_ptr<engine::Mesh> DeformingMesh() const { return deformingMesh.lock(); }

  BOOST_DESCRIBE_CLASS(MeshDeformer, (BaseMeshDeformer), (damping), (), ())

 protected:
  void OnCreated() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  void CallBackRefreshMesh(core::EventArgs args);
  void CallBackResetMesh(core::EventArgs args);
  // The mesh, when it is still there and still has the vertex count the arrays were made for.
  std::shared_ptr<engine::Mesh> LiveMesh() const;

  // Held weakly: the mesh filter owns the mesh, and a mesh that went away stops the deformer.
  std::weak_ptr<engine::Mesh> deformingMesh;
  std::vector<engine::Vector3> originalVertices;
  std::vector<engine::Vector3> displacedVertices;
  std::vector<engine::Vector3> vertexVelocities;
  // Per frame, kept apart from the arrays above: the vertices the last step moved (the mesh recomputes the
  // normals around them only), the boxes a push tests before its vertices, and whether the next upload must
  // be whole (the arrays were changed outside the step).
  std::vector<std::int32_t> movedVertices;
  VertexBlocks blocks;
  bool uploadWhole = true;
};

}  // namespace game
