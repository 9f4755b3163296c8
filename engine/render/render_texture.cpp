/*
 * Keeps sizes, draw counts and blit records for off-screen images. Graphics::Blit stores a record
 * on the destination or, when that is null, in the one screen list, and then calls the installed
 * blitter, if there is one. The material's values are copied into the record, so later changes to
 * the material do not alter it.
 */
#include "engine/render/render_texture.h"

#include <algorithm>

#include "engine/render/material.h"
#include "engine/base/time.h"

namespace engine {
namespace {

struct ScreenState {
  std::deque<BlitRecord> blits;
  Graphics::Blitter blitter;
};

ScreenState& ScreenRecord() {
  static ScreenState s;
  return s;
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, std::string name)
    : name_(std::move(name)), width_(std::max(width, 1)), height_(std::max(height, 1)) {}

void RenderTexture::SetSize(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
}

void Graphics::Blit(const RenderTexture* source, RenderTexture* destination, const Material* material) {
  BlitRecord r;
  r.frame = Time::FrameCount();
  if (source) r.source = source->Name();
  if (material) {
    r.material = material->Name();
    r.shader = material->shader;
    r.floats = material->floats;
    r.vectors = material->vectors;
  }
  auto& list = destination ? destination->blits_ : ScreenRecord().blits;
  // A full list drops its oldest record first, so a long run holds at most 1024 per destination.
  if (list.size() >= RenderTexture::kBlitRecord) list.pop_front();
  list.push_back(std::move(r));
  if (destination) destination->MarkDrawn();
  // Runs last, so the blitter finds the record and the draw count already updated.
  if (ScreenRecord().blitter) ScreenRecord().blitter(source, destination, material);
}

const std::deque<BlitRecord>& Graphics::ScreenBlits() { return ScreenRecord().blits; }
void Graphics::ClearScreenBlits() { ScreenRecord().blits.clear(); }
void Graphics::SetBlitter(Blitter blitter) { ScreenRecord().blitter = std::move(blitter); }

}  // namespace engine
