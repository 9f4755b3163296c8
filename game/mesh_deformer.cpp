/*
 * Deforms a mesh through parallel arrays that share one index: original positions, displaced
 * positions and velocities. Refresh fills them from the mesh filter and must come before forces,
 * which are dropped while there is no usable mesh. A force changes velocities, and the per-frame
 * step turns those into positions and uploads the result. The blocks object is passed to both the
 * push and the step, so code that changes vertices directly has to keep it up to date.
 */
#include "game/mesh_deformer.h"

#include "core/events/event_keys.h"
#include "engine/input/input.h"
#include "engine/base/log.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/base/time.h"
#include "game/vertex_deformation.h"

namespace game {

using engine::Vector3;

void BaseMeshDeformer::AddDeformingForce(Vector3, float, Vector3, float) {}

void MeshDeformer::OnCreated() {
  // Bound weakly: a deformer destroyed with its planet (a pool clean-up) is never called again.
  core::GlobalEvent::AddEvent(core::EnumLogicMsg::RefreshMesh,
                              core::Handler<&MeshDeformer::CallBackRefreshMesh>(this));
  core::GlobalEvent::AddEvent(core::EnumLogicMsg::ResetMesh, core::Handler<&MeshDeformer::CallBackResetMesh>(this));
}

void MeshDeformer::OnDestroyed() {
  // The handlers must name the same methods as in OnCreated to match what was registered there.
  core::GlobalEvent::RemoveEvent(core::EnumLogicMsg::RefreshMesh,
                                 core::Handler<&MeshDeformer::CallBackRefreshMesh>(this));
  core::GlobalEvent::RemoveEvent(core::EnumLogicMsg::ResetMesh,
                                 core::Handler<&MeshDeformer::CallBackResetMesh>(this));
}

void MeshDeformer::CallBackRefreshMesh(core::EventArgs) { Refresh(); }
void MeshDeformer::CallBackResetMesh(core::EventArgs) { ResetMesh(); }

void MeshDeformer::Refresh() {
  auto* filter = Owner().GetComponent<engine::MeshFilter>();
  std::shared_ptr<engine::Mesh> mesh = filter ? filter->GetMesh() : nullptr;
  // Held weakly, so the deformer does not keep the mesh alive; LiveMesh locks it before use.
  deformingMesh = mesh;
  if (!mesh) {
    originalVertices.clear();
    displacedVertices.clear();
    vertexVelocities.clear();
    return;
  }
  mesh->GetVertices(originalVertices);
  displacedVertices = originalVertices;
  vertexVelocities.assign(originalVertices.size(), Vector3{});
  blocks.Rebuild(displacedVertices);
  // Makes the first step that moves anything upload the full array, since a list of moved vertices
  // would cover just that step.
  uploadWhole = true;
}

std::shared_ptr<engine::Mesh> MeshDeformer::LiveMesh() const {
  auto mesh = deformingMesh.lock();
  // A mesh whose vertex count has changed counts as absent until the next Refresh: 500 stored
  // positions must not be written to a mesh of 600.
  if (mesh && static_cast<std::size_t>(mesh->VertexCount()) != displacedVertices.size()) return nullptr;
  return mesh;
}

void MeshDeformer::ResetMesh() {
  for (std::size_t i = 0; i < displacedVertices.size(); ++i) displacedVertices[i] = originalVertices[i];
  blocks.Rebuild(displacedVertices);
  if (auto mesh = LiveMesh()) {
    // Uploaded right here, because StepDeformation uploads nothing when no vertex moves.
    mesh->SetVertices(displacedVertices);
    mesh->RecalculateNormals();
  }
}

void MeshDeformer::UpdateVertex(int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= displacedVertices.size()) return;
  const float dt = engine::Time::DeltaTime();
  const float k = DampingFactor(damping, dt);
  // Damping comes before the move, so the vertex travels by the already reduced velocity.
  vertexVelocities[i] = vertexVelocities[i] * k;
  displacedVertices[i] += vertexVelocities[i] * dt;
  // Needs the new position, so it follows the move above.
  blocks.Grow(static_cast<std::size_t>(i), displacedVertices[i]);
  blocks.Wake(static_cast<std::size_t>(i));
  uploadWhole = true;  // the step's list of moved vertices will not name this one
}

void MeshDeformer::OnFrame() {
  if (engine::Input::GetKeyDown(engine::Key::R)) ResetMesh();
  StepDeformation();
}

void MeshDeformer::StepDeformation() {
  auto mesh = LiveMesh();
  if (!mesh) return;
  // A planet at rest keeps the mesh it already has: nothing to upload, no normals to recompute.
  if (!IntegrateVertices(displacedVertices, vertexVelocities, damping, engine::Time::DeltaTime(), movedVertices,
                         blocks))
    return;
  // The flag outlasts steps in which nothing moved, as those return above; it is cleared once the
  // full upload is done.
  if (uploadWhole) {
    mesh->SetVertices(displacedVertices);
    mesh->RecalculateNormals();
    uploadWhole = false;
  } else {
    // Only the moved vertices and the faces around them: the same mesh as the whole upload gives.
    mesh->MoveVertices(displacedVertices, movedVertices);
  }
}

void MeshDeformer::AddDeformingForce(Vector3 point, float force, Vector3 dir, float radius) {
  if (!LiveMesh()) {
    engine::Debug::Log("DeformingMesh为空");
    return;
  }
  // No upload happens here; the push becomes visible at a later StepDeformation, so several pushes
  // in one frame share a single upload.
  PushVertices(displacedVertices, vertexVelocities, point, force, dir, radius, blocks);
}

void MeshDeformer::AddForceToVertex(int i, Vector3 point, float force, Vector3 dir, float radius) {
  if (i < 0 || static_cast<std::size_t>(i) >= displacedVertices.size()) return;
  // The vertex's block is woken only if the push took effect, so a push without effect costs the
  // step nothing extra.
  if (PushVertex(displacedVertices[i], vertexVelocities[i], point, force, dir, radius))
    blocks.Wake(static_cast<std::size_t>(i));
}

float MeshDeformer::RemapValue(float oMax, float oMin, float nMax, float nMin, float curValue) {
  // The game:: prefix is needed: the member hides the free function of the same name, and an
  // unqualified call would recurse without end. The maximum comes before the minimum in both
  // ranges.
  return game::RemapValue(oMax, oMin, nMax, nMin, curValue);
}

}  // namespace game
