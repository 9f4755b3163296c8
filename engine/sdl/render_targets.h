#pragma once
// RenderTargets: the GL framebuffer (colour texture and depth) behind each engine render texture, made when
// first drawn into and remade when its size changes. Entries of textures that are gone are dropped by Prune.

#include <map>

#include "engine/scene/object.h"
#include "engine/render/render_texture.h"
#include "engine/sdl/gl.h"

namespace engine::sdl {

struct GpuTarget {
  GlFramebuffer framebuffer;
  GlTexture color;
  GlRenderbuffer depth;
  int width = 0, height = 0;
  Ref<RenderTexture> source;
};

class RenderTargets {
 public:
  // The framebuffer of `texture` at `width` x `height` pixels.
  GpuTarget& Get(const RenderTexture& texture, int width, int height);
  // The framebuffer as it is; null when the texture was never drawn into.
  GpuTarget* Find(const RenderTexture* texture);
  void Prune();
  std::size_t Size() const { return targets_.size(); }

 private:
  std::map<const RenderTexture*, GpuTarget> targets_;
};

}  // namespace engine::sdl
