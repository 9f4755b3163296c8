/*
 * Maps each render texture's address to a GL framebuffer with a colour texture and a combined
 * depth and stencil buffer. Get creates or replaces the entry to fit the requested size, Find only
 * looks it up, and both compare the stored source with the address to detect a reused one. When
 * Get builds a target it leaves framebuffer 0 bound, so callers bind the result themselves
 * afterwards.
 */
#include "engine/sdl/render_targets.h"

#include <algorithm>
#include <stdexcept>

namespace engine::sdl {

GpuTarget& RenderTargets::Get(const RenderTexture& texture, int width, int height) {
  // A width or height below 1 is raised to 1 before the size comparison, so a request for 0 x 0
  // matches an existing 1 x 1 target.
  width = std::max(width, 1);
  height = std::max(height, 1);
  GpuTarget& t = targets_[&texture];
  if (t.source.Get() != &texture) t = GpuTarget{};  // a new texture where a dead one was
  if (t.framebuffer && t.width == width && t.height == height) return t;
  // A change of size starts again from an empty target, so the old picture is not carried over.
  t = GpuTarget{};
  t.source = Ref<RenderTexture>(const_cast<RenderTexture*>(&texture));
  t.width = width;
  t.height = height;
  t.color = MakeTexture();
  glBindTexture(GL_TEXTURE_2D, t.color.Get());
  // The null pointer reserves storage without filling it; the pixels are undefined until something
  // is cleared or drawn.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // GL's default minifying filter expects mipmaps. With only level 0 present, the texture would be
  // incomplete for sampling without this setting.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  GLuint depth = 0;
  glGenRenderbuffers(1, &depth);
  t.depth = GlRenderbuffer(depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  t.framebuffer = GlFramebuffer(fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color.Get(), 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) throw std::runtime_error("an off-screen target cannot be made");
  return t;
}

// Creates nothing, so a null or unknown texture simply gives null.
GpuTarget* RenderTargets::Find(const RenderTexture* texture) {
  auto it = targets_.find(texture);
  if (it == targets_.end() || it->second.source.Get() != texture || !it->second.framebuffer) return nullptr;
  return &it->second;
}

void RenderTargets::Prune() {
  std::erase_if(targets_, [](const auto& entry) { return !entry.second.source.Get(); });
}

}  // namespace engine::sdl
