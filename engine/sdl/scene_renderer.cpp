/*
 * Draws a camera's view in two stages: Collect walks the object tree and fills CPU lists, then the
 * draw methods consume them in a fixed order. Mesh items point at entries of the mesh cache, while
 * sprites and effects are world-space vertices written into vectors. Those two share one vertex
 * array and one streamed buffer, refilled before each use. DrawCamera clears the lists at its
 * start, so nothing collected carries over to another camera. DrawImagePass is separate and uses
 * none of the lists.
 */
#include "engine/sdl/scene_renderer.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/ui_canvas.h"
#include "engine/base/time.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine::sdl {
namespace {

// Towards the light, in world space: from above and behind the usual camera (which looks along +z).
constexpr Vector3 kLightDirection{0.35f, 0.75f, -0.56f};

}  // namespace

// The effect vertices use the same attribute slots and sizes as MeshCache's, which lets the Unlit
// shader draw both.
SceneRenderer::SceneRenderer(TextureCache& textures, ShaderLibrary& shaders)
    : textures_(textures), shaders_(shaders), empty_vao_(MakeVertexArray()) {
  effects_vao_ = MakeVertexArray();
  effects_vbo_ = MakeBuffer();
  glBindVertexArray(effects_vao_.Get());
  glBindBuffer(GL_ARRAY_BUFFER, effects_vbo_.Get());
  constexpr GLsizei kStride = kEffectVertexFloats * sizeof(float);
  const GLint sizes[] = {3, 3, 2, 4};
  std::size_t offset = 0;
  for (GLuint attr = 0; attr < 4; ++attr) {
    glEnableVertexAttribArray(attr);
    glVertexAttribPointer(attr, sizes[attr], GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(offset));
    offset += static_cast<std::size_t>(sizes[attr]) * sizeof(float);
  }
  glBindVertexArray(0);
}

namespace {

// A particle's own drift: particles carry a place but no speed, so each moves away from where it was made along
// a direction of its own (from its index), faster at first, to read as a burst.
Vector3 Drift(std::size_t index, float age) {
  // The direction depends on the index alone, so a particle that keeps its index keeps its
  // direction from frame to frame without anything being stored.
  auto h = static_cast<std::uint32_t>(index) * 2654435761u;
  auto unit = [&h] {
    // Each call changes h, giving three different components. The low 16 bits map 0 to -1 and
    // 65535 to 1.
    h ^= h >> 13, h *= 0x5bd1e995u, h ^= h >> 15;
    return static_cast<float>(h & 0xFFFF) / 32767.5f - 1.0f;
  };
  const Vector3 dir = Vector3{unit(), unit(), unit()}.Normalized();
  // The distance rises ever more slowly towards 3 units: 1.5 at age 1 and 2.25 at age 3.
  return dir * (3.0f * age / (1.0f + age));
}

}  // namespace

// Turns the object's enabled line, trail and particle components into triangles at the end of
// effects_, and hands sprites to CollectSprite. strip_ is scratch space, refilled for each line or
// trail.
void SceneRenderer::CollectEffects(const SceneObject& object, const Camera& camera, Vector3 eye) {
  for (const auto& c : object.Components()) {
    if (!c->IsActiveAndEnabled()) continue;
    if (const auto* line = dynamic_cast<const LineRenderer*>(c.get())) {
      const int n = line->PositionCount();
      strip_.clear();
      for (int i = 0; i < n; ++i) {
        // Spreads the gradient by point number, not by length: of five points the third gets 2 / 4
        // = 0.5. A lone point takes 0, which avoids dividing by zero.
        const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        strip_.push_back({line->WorldPosition(i), line->colorGradient.Evaluate(t)});
      }
      // Closing repeats the first point along with its colour. With only two points it would just
      // retrace the same segment.
      if (line->loop && n > 2) strip_.push_back(strip_.front());
      AppendStrip(strip_, line->DrawnWidth(), eye, effects_);
    } else if (const auto* trail = dynamic_cast<const TrailRenderer*>(c.get())) {
      // Gradient 0 at the head (the object now), 1 at the oldest point.
      const double now = Time::TimeSinceStart();
      // A trail time of zero or less counts as 1, keeping the division below defined. With a time
      // of 2, a point made 0.5 seconds ago gets gradient position 0.25.
      const float span = trail->time > 0 ? trail->time : 1.0f;
      strip_.clear();
      for (const auto& p : trail->Points())
        strip_.push_back({p.position, trail->colorGradient.Evaluate(std::clamp(static_cast<float>((now - p.time) / span), 0.0f, 1.0f))});
      // The present position is added last, so the strip reaches the object even if it has moved
      // since its last recorded point.
      strip_.push_back({object.GetPlacement().Position(), trail->colorGradient.Evaluate(0)});
      AppendStrip(strip_, trail->DrawnWidth(), eye, effects_);
    } else if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(c.get())) {
      CollectSprite(*sprite, eye);
    } else if (const auto* particles = dynamic_cast<const ParticleSystem*>(c.get())) {
      // The squares are spanned by the camera's own right and up, so all of them lie parallel to
      // the view plane.
      const Placement& cam = camera.GetPlacement();
      const Vector3 right = cam.Right(), up = cam.Up();
      const float life = particles->startLifetime > 0 ? particles->startLifetime : 1.0f;
      const auto& list = particles->Particles();
      for (std::size_t i = 0; i < list.size(); ++i) {
        // The fraction of life left drives both fade and drift. With a lifetime of 2 and 0.5
        // remaining it is 0.25: alpha falls to a quarter and the drift uses age 1.5, giving 3 *
        // 1.5 / 2.5 = 1.8 units.
        const float left = std::clamp(list[i].remaining / life, 0.0f, 1.0f);
        const Vector3 at = list[i].position + Drift(i, (1 - left) * life);
        const Color c = particles->startColor;
        AppendBillboard(at, particles->startSize, right, up, Color{c.r, c.g, c.b, c.a * left}, effects_);
      }
    }
  }
}

void SceneRenderer::CollectSprite(const SpriteRenderer& sprite, Vector3 eye) {
  if (!sprite.spriteAsset && sprite.sprite.empty()) return;  // nothing to show
  // A sprite asset wins over the name when both are set.
  GlTextureRef tex = sprite.spriteAsset ? textures_.ForAsset(sprite.spriteAsset)
                                        : textures_.Get(TextureCache::Source::Sprite, sprite.sprite);
  const Placement& p = sprite.GetPlacement();
  const Vector3 scale = p.LossyScale();
  // Pixels per unit turn texture size into world size: at 100, a texture 200 pixels wide spans 2
  // units before scaling, so half_w is 1. Zero or negative values fall back to 100.
  const float ppu = sprite.pixelsPerUnit > 0 ? sprite.pixelsPerUnit : 100;
  const float half_w = static_cast<float>(tex.width) / ppu * 0.5f * scale.x;
  const float half_h = static_cast<float>(tex.height) / ppu * 0.5f * scale.y;
  // The start vertex is taken from the current length, so this must come before AppendQuad adds
  // the six vertices.
  sprites_.push_back({sprite_vertices_.size() / kEffectVertexFloats, tex,
                      SortingLayer::NameToValue(sprite.sortingLayerName), sprite.sortingOrder,
                      (p.Position() - eye).Magnitude()});
  AppendQuad(p.Position(), p.Right() * half_w, p.Up() * half_h, sprite.flipX, sprite.flipY, sprite.color,
             sprite_vertices_);
}

// Sorting moves only the items; the vertices stay in collection order and are found through
// `first`. The whole buffer is therefore uploaded once, with one draw per sprite because textures
// can differ.
void SceneRenderer::DrawSprites(const Mat4& view_proj) {
  if (sprites_.empty()) return;
  // Distance decides only between sprites of equal layer and order. The stable sort leaves full
  // ties in collection order, so they do not swap between frames.
  std::stable_sort(sprites_.begin(), sprites_.end(), [](const SpriteItem& a, const SpriteItem& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.distance > b.distance;
  });
  ShaderProgram& program = shaders_.Get(ShaderKind::Unlit);
  glUseProgram(program.Get());
  // The vertices are already in world space, so the model matrix must leave them alone.
  const Mat4 identity;
  glUniformMatrix4fv(program.Uniform("u_model"), 1, GL_FALSE, identity.Data());
  glUniformMatrix4fv(program.Uniform("u_view_proj"), 1, GL_FALSE, view_proj.Data());
  program.ApplyMaterial(nullptr);
  glActiveTexture(GL_TEXTURE0);
  glUniform1i(program.Uniform("_MainTex"), 0);
  glBindVertexArray(effects_vao_.Get());
  glBindBuffer(GL_ARRAY_BUFFER, effects_vbo_.Get());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sprite_vertices_.size() * sizeof(float)),
               sprite_vertices_.data(), GL_STREAM_DRAW);
  for (const SpriteItem& item : sprites_) {
    glBindTexture(GL_TEXTURE_2D, item.texture.name);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(item.first), 6);
    ++draws_;
  }
  glBindVertexArray(0);
}

// All effects go out in one draw, in collection order and without depth sorting. The white texture
// leaves the vertex colours as they are.
void SceneRenderer::DrawEffects(const Mat4& view_proj) {
  if (effects_.empty()) return;
  ShaderProgram& program = shaders_.Get(ShaderKind::Unlit);
  glUseProgram(program.Get());
  const Mat4 identity;
  glUniformMatrix4fv(program.Uniform("u_model"), 1, GL_FALSE, identity.Data());
  glUniformMatrix4fv(program.Uniform("u_view_proj"), 1, GL_FALSE, view_proj.Data());
  program.ApplyMaterial(nullptr);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, textures_.White().name);
  glUniform1i(program.Uniform("_MainTex"), 0);
  glBindVertexArray(effects_vao_.Get());
  glBindBuffer(GL_ARRAY_BUFFER, effects_vbo_.Get());
  // Replaces the sprite vertices in the shared buffer. The sprite draws were issued earlier, and
  // GL executes commands as if in order, so they still see their own data.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(effects_.size() * sizeof(float)), effects_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(effects_.size() / kEffectVertexFloats));
  glBindVertexArray(0);
  ++draws_;
}

// An inactive object ends the walk for its entire subtree, whereas one on a masked-out layer is
// skipped alone and its children are still visited.
void SceneRenderer::Collect(const SceneObject& object, const Camera& camera, Vector3 eye) {
  if (!object.ActiveInHierarchy()) return;
  // Each layer is one bit of the mask: layer 5 tests bit value 32. The & 31 keeps the shift within
  // the width of an int.
  const bool seen = (camera.cullingMask & (1 << (object.Layer() & 31))) != 0;
  if (seen) {
    CollectEffects(object, camera, eye);
    auto* renderer = object.GetComponent<MeshRenderer>();
    auto* filter = object.GetComponent<MeshFilter>();
    if (renderer && filter && renderer->IsActiveAndEnabled()) {
      const std::shared_ptr<Mesh>& mesh = filter->SharedMesh();
      if (mesh && mesh->VertexCount() > 0) {
        // The items below keep this address until they are drawn. Later Get calls may add entries
        // without moving it, but Prune must not run between collecting and drawing.
        GpuMesh& gpu = meshes_.Get(mesh);
        const auto& materials = renderer->SharedMaterials();
        const Mat4 model = ModelMatrix(object.GetPlacement());
        // Measured from the object's origin, so all its sub-meshes share one distance, and the
        // see-through order is per object, not per triangle.
        const float distance = (object.GetPlacement().Position() - eye).Magnitude();
        for (int s = 0; s < static_cast<int>(gpu.submeshes.size()); ++s) {
          // Sub-meshes beyond the material list take the last material, as one material for all is common.
          const Material* m = materials.empty() ? nullptr
                                                : materials[std::min<std::size_t>(s, materials.size() - 1)].get();
          // Only the material's main colour decides; alpha in the texture or vertices does not. A
          // sub-mesh without a material counts as opaque.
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
  // Swirl and Copy are the programs of the full-screen pass, which is drawn without vertex
  // attributes, so meshes with such a material are drawn with Unlit instead.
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
  // With an element buffer bound through the vertex array, the last argument is a byte offset:
  // first = 6 becomes 24.
  glDrawElements(sub.mode, sub.count, GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(static_cast<std::size_t>(sub.first) * sizeof(GLuint)));
  ++draws_;
}

// The draw count restarts here, so LastDrawCount covers the latest camera plus nothing from image
// passes, which do not count.
void SceneRenderer::DrawCamera(const World& world, const Camera& camera, int width, int height) {
  draws_ = 0;
  glViewport(0, 0, width, height);
  const Color bg = camera.backgroundColor;
  glClearColor(bg.r, bg.g, bg.b, bg.a);
  glClearDepth(1);
  // glClear ignores the viewport but obeys the scissor test and the depth mask. The scissor test
  // must be off on entry, and the mask is turned back on at the end of this method.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  opaque_.clear();
  transparent_.clear();
  effects_.clear();
  sprites_.clear();
  sprite_vertices_.clear();
  const Vector3 eye = camera.GetPlacement().Position();
  for (const SceneObject* root : world.RootObjects()) Collect(*root, camera, eye);
  const Mat4 view_proj = ViewProjection(camera);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);  // authored meshes are not all wound the same way
  // Opaque meshes need no sorting because the depth test settles which surface is in front. They
  // must come first so that their depths can hide what follows.
  for (const Item& item : opaque_) DrawItem(item, view_proj);

  // Blending depends on order, so farther items are drawn before nearer ones.
  std::stable_sort(transparent_.begin(), transparent_.end(),
                   [](const Item& a, const Item& b) { return a.distance > b.distance; });
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Everything from here on is still tested against the opaque depths but writes none, so a
  // see-through surface cannot cut away another one drawn later. Sprites and effects rely on the
  // same state, and each group paints over the previous one whatever their relative distance.
  glDepthMask(GL_FALSE);
  for (const Item& item : transparent_) DrawItem(item, view_proj);
  DrawSprites(view_proj);
  DrawEffects(view_proj);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
}

// Only a Swirl material changes the result; null and every other shader kind use Copy. `source`
// must not be the colour texture of the framebuffer being drawn into, since reading and writing
// the same image is undefined in GL.
void SceneRenderer::DrawImagePass(GLuint source, const PixelRect& area, const Material* material) {
  const bool swirl = material && ShaderKindFor(material->shader) == ShaderKind::Swirl;
  ShaderProgram& program = shaders_.Get(swirl ? ShaderKind::Swirl : ShaderKind::Copy);
  const int width = area.width, height = area.height;
  glViewport(area.x, area.y, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glUseProgram(program.Get());
  program.ApplyMaterial(material);
  glUniform2f(program.Uniform("u_size"), static_cast<float>(width), static_cast<float>(height));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source);
  glUniform1i(program.Uniform("u_source"), 0);
  // A core profile refuses to draw with no vertex array bound, even when no attributes are read.
  // The empty one satisfies that, and a single triangle of three vertices serves for the whole
  // area.
  glBindVertexArray(empty_vao_.Get());
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

}  // namespace engine::sdl
