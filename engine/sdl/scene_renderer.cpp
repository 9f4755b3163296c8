#include "engine/sdl/scene_renderer.h"

#include <algorithm>

#include "engine/camera.h"
#include "engine/material.h"
#include "engine/mesh_renderer.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace engine::sdl {
namespace {

// Towards the light, in world space: from above and behind the usual camera (which looks along +z).
constexpr Vector3 kLightDirection{0.35f, 0.75f, -0.56f};

}  // namespace

SceneRenderer::SceneRenderer(TextureCache& textures, ShaderLibrary& shaders)
    : textures_(textures), shaders_(shaders), empty_vao_(MakeVertexArray()) {}

void SceneRenderer::Collect(const SceneObject& object, const Camera& camera, Vector3 eye) {
  if (!object.ActiveInHierarchy()) return;
  const bool seen = (camera.cullingMask & (1 << (object.Layer() & 31))) != 0;
  if (seen) {
    auto* renderer = object.GetComponent<MeshRenderer>();
    auto* filter = object.GetComponent<MeshFilter>();
    if (renderer && filter && renderer->IsActiveAndEnabled()) {
      const std::shared_ptr<Mesh>& mesh = filter->SharedMesh();
      if (mesh && mesh->VertexCount() > 0) {
        GpuMesh& gpu = meshes_.Get(mesh);
        const auto& materials = renderer->SharedMaterials();
        const Mat4 model = ModelMatrix(object.GetPlacement());
        const float distance = (object.GetPlacement().Position() - eye).Magnitude();
        for (int s = 0; s < static_cast<int>(gpu.submeshes.size()); ++s) {
          // Sub-meshes beyond the material list take the last material, as one material for all is common.
          const Material* m = materials.empty() ? nullptr
                                                : materials[std::min<std::size_t>(s, materials.size() - 1)].get();
          const bool see_through = m && m->MainColor().a < 0.999f;
          (see_through ? transparent_ : opaque_).push_back({model, &gpu, s, m, distance});
        }
      }
    }
  }
  for (const SceneObject* child : object.GetPlacement().Children()) Collect(*child, camera, eye);
}

void SceneRenderer::DrawItem(const Item& item, const Mat4& view_proj) {
  const GpuSubMesh& sub = item.mesh->submeshes[static_cast<std::size_t>(item.submesh)];
  if (sub.count == 0) return;
  const ShaderKind kind = item.material ? ShaderKindFor(item.material->shader) : ShaderKind::Standard;
  ShaderProgram& program =
      shaders_.Get(kind == ShaderKind::Swirl || kind == ShaderKind::Copy ? ShaderKind::Unlit : kind);
  glUseProgram(program.Get());
  glUniformMatrix4fv(program.Uniform("u_model"), 1, GL_FALSE, item.model.Data());
  glUniformMatrix4fv(program.Uniform("u_view_proj"), 1, GL_FALSE, view_proj.Data());
  const Vector3 l = kLightDirection.Normalized();
  glUniform3f(program.Uniform("u_light_dir"), l.x, l.y, l.z);
  program.ApplyMaterial(item.material);
  const GlTextureRef tex = item.material ? textures_.ForAsset(item.material->MainTexture()) : textures_.White();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, tex.name);
  glUniform1i(program.Uniform("_MainTex"), 0);
  glBindVertexArray(item.mesh->vao.Get());
  glDrawElements(sub.mode, sub.count, GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(static_cast<std::size_t>(sub.first) * sizeof(GLuint)));
  ++draws_;
}

void SceneRenderer::DrawCamera(const World& world, const Camera& camera, int width, int height) {
  draws_ = 0;
  glViewport(0, 0, width, height);
  const Color bg = camera.backgroundColor;
  glClearColor(bg.r, bg.g, bg.b, bg.a);
  glClearDepth(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  opaque_.clear();
  transparent_.clear();
  const Vector3 eye = camera.GetPlacement().Position();
  for (const SceneObject* root : world.RootObjects()) Collect(*root, camera, eye);
  const Mat4 view_proj = ViewProjection(camera);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);  // authored meshes are not all wound the same way
  for (const Item& item : opaque_) DrawItem(item, view_proj);

  std::stable_sort(transparent_.begin(), transparent_.end(),
                   [](const Item& a, const Item& b) { return a.distance > b.distance; });
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (const Item& item : transparent_) DrawItem(item, view_proj);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
}

void SceneRenderer::DrawImagePass(GLuint source, int width, int height, const Material* material) {
  const bool swirl = material && ShaderKindFor(material->shader) == ShaderKind::Swirl;
  ShaderProgram& program = shaders_.Get(swirl ? ShaderKind::Swirl : ShaderKind::Copy);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glUseProgram(program.Get());
  program.ApplyMaterial(material);
  glUniform2f(program.Uniform("u_size"), static_cast<float>(width), static_cast<float>(height));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source);
  glUniform1i(program.Uniform("u_source"), 0);
  glBindVertexArray(empty_vao_.Get());
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

}  // namespace engine::sdl
