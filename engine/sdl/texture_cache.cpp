/*
 * Decodes encoded images into GL textures and hands out light references to them, keeping two
 * caches. One is keyed by string, for packaged paths and caller-supplied bytes; the other by asset
 * address, checked through a weak pointer. Failures are stored as entries without a texture, and
 * later requests for them get the 1 x 1 white one without decoding or logging again. The
 * constructor already uploads that white texture, so a GL context must be current from then on.
 */
#include "engine/sdl/texture_cache.h"

#include "engine/assets/assets.h"
#include "engine/base/log.h"
#include "engine/sdl/image_decode.h"

namespace engine::sdl {

// Leaves the new texture bound to the active unit and the unpack alignment at 1, so callers that
// rely on either must set them again.
GlTexture UploadRgba(int width, int height, const void* pixels) {
  GlTexture t = MakeTexture();
  glBindTexture(GL_TEXTURE_2D, t.Get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  // GL's default minifying filter expects mipmaps; with none uploaded, the texture would be
  // incomplete and not sample properly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

TextureCache::TextureCache() {
  const unsigned char white[4] = {255, 255, 255, 255};
  white_ = UploadRgba(1, 1, white);
}

GlTextureRef TextureCache::Upload(const std::string& key, std::string_view bytes) {
  // The entry is created before decoding, so a failed image leaves an empty one behind that marks
  // the key as tried.
  Entry& e = textures_[key];
  std::string error;
  auto image = DecodeImage({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, error);
  if (!image) {
    Debug::LogWarning("desktop: the image \"" + key + "\" is not drawn: " + error);
    return White();
  }
  e.texture = UploadRgba(image->width, image->height, image->pixels.data());
  e.width = image->width;
  e.height = image->height;
  return {e.texture.Get(), e.width, e.height};
}

// A known key returns its first texture without looking at the bytes, so changed content needs a
// new key.
GlTextureRef TextureCache::FromBytes(const std::string& key, std::string_view bytes) {
  if (auto it = textures_.find(key); it != textures_.end())
    return it->second.texture ? GlTextureRef{it->second.texture.Get(), it->second.width, it->second.height} : White();
  return Upload(key, bytes);
}

GlTextureRef TextureCache::Get(Source source, std::string_view path) {
  if (path.empty()) return White();
  // The prefix keeps a sprite and a texture with the same path apart. Keys given to FromBytes
  // share this map and must not begin with either prefix.
  std::string key = (source == Source::Sprite ? "sprite:" : "texture:") + std::string(path);
  if (auto it = textures_.find(key); it != textures_.end())
    return it->second.texture ? GlTextureRef{it->second.texture.Get(), it->second.width, it->second.height} : White();
  const std::string* bytes = nullptr;
  // Both pointers are declared out here to keep the asset alive while bytes points into it, until
  // the upload is done.
  std::shared_ptr<Sprite> sprite;
  std::shared_ptr<Texture2D> texture;
  if (source == Source::Sprite) {
    sprite = Resources::Load<Sprite>(path);
    if (!sprite) texture = Resources::Load<Texture2D>(path);  // a plain texture serves as a sprite too
  } else {
    texture = Resources::Load<Texture2D>(path);
  }
  if (sprite) bytes = &sprite->EncodedBytes();
  else if (texture) bytes = &texture->EncodedBytes();
  if (!bytes) {
    // Inserts an empty entry, so the lookup and the warning happen once for this path.
    textures_[key];
    Debug::LogWarning("desktop: no image at \"" + std::string(path) + "\"; drawn plain");
    return White();
  }
  return Upload(key, *bytes);
}

}  // namespace engine::sdl

namespace engine::sdl {

GlTextureRef TextureCache::ForAsset(const std::shared_ptr<Asset>& asset) {
  if (!IsAlive(asset)) return White();
  AssetEntry& e = by_asset_[asset.get()];
  // A new asset may be allocated at the address of a dead one. The old weak pointer then locks to
  // null, which differs from the live asset, and the entry is rebuilt; a fresh entry takes the
  // same way.
  if (e.source.lock() != asset) {
    e = AssetEntry{};
    // Set before decoding, so an asset that fails is remembered as well and not tried again while
    // it lives.
    e.source = asset;
    const std::string* bytes = nullptr;
    if (auto t = AssetCast<Texture2D>(asset)) bytes = &t->EncodedBytes();
    if (auto s = AssetCast<Sprite>(asset)) bytes = &s->EncodedBytes();
    std::string error;
    if (!bytes) {
      Debug::LogWarning("desktop: \"" + asset->Name() + "\" is not an image; drawn plain");
    } else if (auto image = DecodeImage({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}, error)) {
      e.texture = UploadRgba(image->width, image->height, image->pixels.data());
      e.width = image->width;
      e.height = image->height;
    } else {
      Debug::LogWarning("desktop: the image \"" + asset->Name() + "\" is not drawn: " + error);
    }
  }
  return e.texture ? GlTextureRef{e.texture.Get(), e.width, e.height} : White();
}

// Entries of dead assets otherwise stay until their address is reused. The string-keyed textures
// are not touched.
void TextureCache::Prune() {
  std::erase_if(by_asset_, [](const auto& entry) { return entry.second.source.expired(); });
}

}  // namespace engine::sdl
