#pragma once
// SceneRenderer: draws what a camera sees into a framebuffer: every active mesh renderer on a layer in the
// camera's culling mask, each sub-mesh with its material, opaque ones first and then the see-through ones
// (colour alpha below 1) from far to near, then 2D sprites in their objects' planes (by sorting layer, order, then
// far to near), then lines, trails and particles as camera-facing strips and squares
// coloured by their gradients (particles fade out over their life). Also the image pass: a full-screen copy of one framebuffer into
// another through a material's shader.

#include <vector>

#include "engine/sdl/effects_geometry.h"
#include "engine/sdl/mat4.h"
#include "engine/sdl/mesh_cache.h"
#include "engine/sdl/screen_mapping.h"
#include "engine/sdl/shader_library.h"
#include "engine/sdl/texture_cache.h"

namespace engine {
class Camera;
class Material;
class SceneObject;
class SpriteRenderer;
class World;
}  // namespace engine

namespace engine::sdl {

class SceneRenderer {
 public:
  SceneRenderer(TextureCache& textures, ShaderLibrary& shaders);

  // Draws into the framebuffer now bound, `width` x `height` pixels, cleared to the camera's background first.
  void DrawCamera(const World& world, const Camera& camera, int width, int height);
  // Copies `source` over the `area` of the framebuffer now bound through `material`'s shader (null: a plain
  // copy).
  void DrawImagePass(GLuint source, const PixelRect& area, const Material* material);

  MeshCache& Meshes() { return meshes_; }
  std::size_t LastDrawCount() const { return draws_; }

 private:
  struct Item {
    Mat4 model;
    GpuMesh* mesh;
    int submesh;
    const Material* material;
    float distance;  // from the camera, for the see-through pass
  };
  void Collect(const SceneObject& object, const Camera& camera, Vector3 eye);
  void CollectEffects(const SceneObject& object, const Camera& camera, Vector3 eye);
  void DrawEffects(const Mat4& view_proj);
  void CollectSprite(const SpriteRenderer& sprite, Vector3 eye);
  void DrawSprites(const Mat4& view_proj);
  void DrawItem(const Item& item, const Mat4& view_proj);

  TextureCache& textures_;
  ShaderLibrary& shaders_;
  MeshCache meshes_;
  GlVertexArray empty_vao_;  // the full-screen pass makes its vertices from their index
  std::vector<Item> opaque_, transparent_;
  std::vector<float> effects_;  // this camera's effect triangles, world space
  std::vector<StripPoint> strip_;
  // 2D sprites in the world: six vertices each in sprite_vertices_, drawn back to front after the meshes.
  struct SpriteItem {
    std::size_t first;  // vertex
    GlTextureRef texture;
    int layer, order;
    float distance;
  };
  std::vector<SpriteItem> sprites_;
  std::vector<float> sprite_vertices_;
  GlVertexArray effects_vao_;
  GlBuffer effects_vbo_;
  std::size_t draws_ = 0;
};

}  // namespace engine::sdl
