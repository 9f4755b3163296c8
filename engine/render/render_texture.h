#pragma once
// RenderTexture: an off-screen image a camera draws into, and Graphics::Blit, the full-screen copy of one
// image to another through a material (an image effect).
//
// Headless there are no pixels: a texture keeps its size and a count of the draws that reached it, and every
// blit is kept as a record (source, destination, the material and a snapshot of its values at that moment) on
// its destination, or in the screen's record for a blit to the screen. The desktop front end installs a blitter
// that does the real copy; the records are kept either way.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/math/math.h"
#include "engine/scene/object.h"

namespace engine {

class Material;

struct BlitRecord {
  std::int64_t frame = 0;
  std::string source;       // name of the source texture ("" for none)
  std::string material;     // name of the material ("" for a plain copy)
  std::string shader;
  std::map<std::string, float, std::less<>> floats;     // the material's values when the blit ran
  std::map<std::string, Vector4, std::less<>> vectors;
};

class RenderTexture final : public Object {
 public:
  static constexpr std::size_t kBlitRecord = 1024;

  RenderTexture(int width, int height, std::string name = "RenderTexture");

  const std::string& Name() const { return name_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // A size below 1 is taken as 1.
  void SetSize(int width, int height);

  // Draws that reached the texture (a camera's render, a blit).
  std::uint64_t DrawCount() const { return draws_; }
  void MarkDrawn() { ++draws_; }

  const std::deque<BlitRecord>& Blits() const { return blits_; }
  void ClearBlits() { blits_.clear(); }

 private:
  friend class Graphics;
  std::string name_;
  int width_, height_;
  std::uint64_t draws_ = 0;
  std::deque<BlitRecord> blits_;
};

class Graphics {
 public:
  // Copies `source` to `destination` (null: the screen) through `material` (null: a plain copy).
  static void Blit(const RenderTexture* source, RenderTexture* destination, const Material* material = nullptr);

  // The blits that went to the screen.
  static const std::deque<BlitRecord>& ScreenBlits();
  static void ClearScreenBlits();

  // The desktop's real copy; unset headless.
  using Blitter = std::function<void(const RenderTexture* source, RenderTexture* destination, const Material*)>;
  static void SetBlitter(Blitter blitter);
};

}  // namespace engine
