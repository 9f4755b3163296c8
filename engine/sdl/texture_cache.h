#pragma once
// GL textures made from the packaged sprites and textures, decoded once and kept by path. A path that finds
// nothing, or bytes that do not decode, is logged once and then drawn as plain white (the element's colour).

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/sdl/gl.h"

namespace engine {
class Asset;
}

namespace engine::sdl {

struct GlTextureRef {
  GLuint name = 0;
  int width = 1, height = 1;
};

class TextureCache {
 public:
  TextureCache();

  enum class Source { Sprite, Texture };
  // The texture for a packaged asset path; the white texture when it cannot be had.
  GlTextureRef Get(Source source, std::string_view path);
  // A texture from encoded image bytes, kept under `key`.
  GlTextureRef FromBytes(const std::string& key, std::string_view bytes);
  // The texture of a texture or sprite asset (a material's); white for anything else. Kept while the asset lives.
  GlTextureRef ForAsset(const std::shared_ptr<Asset>& asset);
  void Prune();
  GlTextureRef White() const { return {white_.Get(), 1, 1}; }
  std::size_t Size() const { return textures_.size(); }

 private:
  struct Entry {
    GlTexture texture;
    int width = 1, height = 1;
  };
  GlTextureRef Upload(const std::string& key, std::string_view bytes);

  struct AssetEntry {
    std::weak_ptr<Asset> source;
    GlTexture texture;
    int width = 1, height = 1;
  };

  GlTexture white_;
  std::map<const Asset*, AssetEntry> by_asset_;
  std::map<std::string, Entry, std::less<>> textures_;  // failures are kept too, as empty entries
};

// Uploads RGBA pixels (top row first) as a linear-filtered, edge-clamped texture.
GlTexture UploadRgba(int width, int height, const void* pixels);

}  // namespace engine::sdl
