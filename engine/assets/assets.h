#pragma once
// Assets: what the packaged resources and asset bundles hold, and the packaged-resource loader.
//
// An asset is an engine object with a name and a kind. The kinds are the few the system reads: texts (also raw
// bytes), object templates, textures, sprites, audio clips, materials and shaders (metadata and bytes only;
// nothing is drawn or decoded beyond the header facts below), and the bundle manifest (asset_bundle.h).
//
// Unloading an asset drops its contents; from then on it reads as null by IsAlive, as a destroyed engine object
// does, while holders of its shared pointer keep a valid (empty) object.
//
// Packaged resources live in "<assets>/Resources" and are read by path without extension ("UI/HomeWindow"
// finds "UI/HomeWindow.prefab"), matched exactly first and then without regard to letter case. The extension
// picks the kind:
//   .txt .json .bytes .csv .xml .yaml .lua   text           .prefab          object template (JSON)
//   .png .jpg .tga                           texture        .sprite          sprite (PNG bytes)
//   .wav .ogg .mp3                           audio clip     .mat             material (JSON)
//   .shader                                  shader         .font            font (font files named, below)
// Paths come from manifests that may be downloaded, so a path with a root or a ".." step finds nothing.
//
// Main thread only (the loader keeps no state of its own, but assets are engine objects).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine {

class ObjectTemplate;
class SceneObject;
struct PcmClip;

enum class AssetKind : std::uint8_t {
  Text = 1,
  Template = 2,
  Texture = 3,
  Sprite = 4,
  AudioClip = 5,
  Material = 6,
  Shader = 7,
  BundleManifest = 8,
  Font = 9,
};
// "engine::TextAsset" and so on: the full type name of the kind's class.
std::string_view AssetKindTypeName(AssetKind kind);
std::optional<AssetKind> AssetKindFromNumber(int number);
// The kind a packaged file's extension (with or without the dot, any letter case) stands for.
std::optional<AssetKind> AssetKindForExtension(std::string_view extension);

class Asset : public Object {
 public:
  explicit Asset(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  virtual AssetKind Kind() const = 0;
  // Run-time memory held by the asset's contents, in bytes.
  virtual std::size_t MemorySize() const = 0;
  // "<name> (<type>)", as logs show an object.
  std::string ToString() const;

  bool IsUnloaded() const { return unloaded_; }
  void Unload();

 protected:
  virtual void DropContents() = 0;

 private:
  std::string name_;
  bool unloaded_ = false;
};

using AssetPtr = std::shared_ptr<Asset>;

// The engine's null test for assets: no asset, or one that was unloaded.
inline bool IsAlive(const Asset* asset) { return asset && !asset->IsUnloaded(); }
inline bool IsAlive(const AssetPtr& asset) { return IsAlive(asset.get()); }

// The asset as T when its kind is exactly T's (every asset class is final), else null.
template <class T>
std::shared_ptr<T> AssetCast(const AssetPtr& asset) {
  if (!asset || asset->Kind() != T::kKind) return nullptr;
  return std::static_pointer_cast<T>(asset);
}

class TextAsset final : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Text;
  TextAsset(std::string name, std::string bytes) : Asset(std::move(name)), bytes_(std::move(bytes)) {}
  AssetKind Kind() const override { return kKind; }
  std::size_t MemorySize() const override { return bytes_.size(); }
  const std::string& Text() const { return bytes_; }
  std::span<const std::uint8_t> Bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(bytes_.data()), bytes_.size()};
  }

 private:
  void DropContents() override { std::string().swap(bytes_); }
  std::string bytes_;
};

// An object template ("scene object" asset): instances are made from it.
class TemplateAsset final : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Template;
  TemplateAsset(std::string name, std::shared_ptr<const ObjectTemplate> tmpl, std::size_t source_size)
      : Asset(std::move(name)), template_(std::move(tmpl)), size_(source_size) {}
  AssetKind Kind() const override { return kKind; }
  std::size_t MemorySize() const override { return size_; }
  // Null once unloaded.
  const std::shared_ptr<const ObjectTemplate>& Template() const { return template_; }
  // A new object tree (named like the template) under `parent`; throws when the asset was unloaded.
  SceneObject& Instantiate(SceneObject* parent = nullptr) const;

 private:
  void DropContents() override { template_.reset(); }
  std::shared_ptr<const ObjectTemplate> template_;
  std::size_t size_;
};

// Image facts read from a PNG header; the pixels stay encoded.
struct ImageInfo {
  int width = 0;
  int height = 0;
};
// Width and height from PNG bytes; empty when the bytes are not a PNG with a readable header.
std::optional<ImageInfo> ReadPngInfo(std::span<const std::uint8_t> bytes);
// The reason PNG bytes are damaged (a bad signature or header, a chunk that runs past the end or fails its
// checksum, no image data, no end chunk); empty for a whole file. The pixels are not decoded.
std::string PngDamage(std::span<const std::uint8_t> bytes);

class Texture2D final : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Texture;
  Texture2D(std::string name, std::string bytes, ImageInfo info)
      : Asset(std::move(name)), bytes_(std::move(bytes)), info_(info) {}
  AssetKind Kind() const override { return kKind; }
  std::size_t MemorySize() const override { return bytes_.size(); }
  int Width() const { return info_.width; }
  int Height() const { return info_.height; }
  const std::string& EncodedBytes() const { return bytes_; }

 private:
  void DropContents() override { std::string().swap(bytes_); }
  std::string bytes_;
  ImageInfo info_;
};

class Sprite final : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Sprite;
  Sprite(std::string name, std::string bytes, ImageInfo info)
      : Asset(std::move(name)), bytes_(std::move(bytes)), info_(info) {}
  AssetKind Kind() const override { return kKind; }
  std::size_t MemorySize() const override { return bytes_.size(); }
  int Width() const { return info_.width; }
  int Height() const { return info_.height; }
  Vector2 Pivot() const { return {0.5f, 0.5f}; }
  const std::string& EncodedBytes() const { return bytes_; }

 private:
  void DropContents() override { std::string().swap(bytes_); }
  std::string bytes_;
  ImageInfo info_;
};

class AudioClip final : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::AudioClip;
  // `length` in seconds: from a WAV header, else 0 (other encodings are not read).
  AudioClip(std::string name, std::string bytes, float length)
      : Asset(std::move(name)), bytes_(std::move(bytes)), length_(length) {}
  AssetKind Kind() const override { return kKind; }
  std::size_t MemorySize() const override { return bytes_.size(); }
  float Length() const { return length_; }
  const std::string& EncodedBytes() const { return bytes_; }
  // The decoded samples, decoded on first use and shared by every source playing the clip; null when the
  // bytes are not a WAV file the engine reads (engine/audio/wav.h) or the clip was unloaded.
  std::shared_ptr<const PcmClip> Pcm() const;

 private:
  void DropContents() override {
    std::string().swap(bytes_);
    pcm_.reset();
  }
  std::string bytes_;
  float length_;
  mutable std::shared_ptr<const PcmClip> pcm_;
  mutable bool pcm_tried_ = false;
};
// Seconds of sound in a PCM WAV file; empty when the header is not one.
std::optional<float> ReadWavLength(std::span<const std::uint8_t> bytes);

// Materials (class Material) are in engine/render/material.h, included at the end of this file.

class Shader final : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Shader;
  Shader(std::string name, std::string source) : Asset(std::move(name)), source_(std::move(source)) {}
  AssetKind Kind() const override { return kKind; }
  std::size_t MemorySize() const override { return source_.size(); }
  const std::string& Source() const { return source_; }

 private:
  void DropContents() override { std::string().swap(source_); }
  std::string source_;
};

// A font: the text names the font files that carry its glyphs, one path a line ("#" starts a comment),
// in order of preference; the first that is installed serves. A relative path is taken from the data path
// (<assets>), so a package may carry a small font of its own. The glyphs are the renderer's business: a
// headless run only names the font.
class Font final : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Font;
  Font(std::string name, std::vector<std::string> files) : Asset(std::move(name)), files_(std::move(files)) {}
  AssetKind Kind() const override { return kKind; }
  std::size_t MemorySize() const override;
  const std::vector<std::string>& Files() const { return files_; }
  // The first listed file that exists; empty when none does.
  std::string FindFile() const;
  static std::vector<std::string> ParseFileList(std::string_view text);

 private:
  void DropContents() override { std::vector<std::string>().swap(files_); }
  std::vector<std::string> files_;
};

// An asset of `kind` from its stored bytes (a packaged file or a bundle entry). Null with `error` set when the
// bytes do not make one (a template or material that does not parse, a bundle manifest that is malformed).
AssetPtr MakeAsset(AssetKind kind, std::string name, std::string bytes, std::string* error = nullptr);

// A load that finishes later; the work is done when the request is made and it reports done at once, so a
// routine waiting on it resumes on the next frame.
class AssetRequest final : public AsyncOperation {
 public:
  explicit AssetRequest(AssetPtr asset) : asset_(std::move(asset)) {}
  bool IsDone() const override { return true; }
  const AssetPtr& GetAsset() const { return asset_; }

 private:
  AssetPtr asset_;
};

// The packaged resources.
class Resources {
 public:
  // "<assets>/Resources".
  static std::filesystem::path Root();

  // The asset at `path` (without extension): untyped, the first file of that name in name order; typed, the
  // first of that kind. Null when there is none, when the path is unsafe or when the file does not make one.
  static AssetPtr Load(std::string_view path, std::optional<AssetKind> kind = std::nullopt);
  template <class T>
  static std::shared_ptr<T> Load(std::string_view path) {
    return AssetCast<T>(Load(path, T::kKind));
  }
  static std::shared_ptr<AssetRequest> LoadAsync(std::string_view path, std::optional<AssetKind> kind = std::nullopt);

  // The engine's single-asset unload.
  static void UnloadAsset(Asset& asset) { asset.Unload(); }
};

}  // namespace engine

// Material derives from Asset, so it comes after it; every includer of this file gets it.
#include "engine/render/material.h"  // IWYU pragma: export
