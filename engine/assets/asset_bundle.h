#pragma once
// Asset bundles: our own container of assets, and the manifest that lists bundles, their dependencies and a
// content hash of each.
//
// Bundle file (integers little-endian):
//   offset  size
//   0       8     magic "PLBUNDLE"
//   8       4     format version, 1
//   12      4     entry count N (at most kMaxEntries)
//   16      ...   N index records, each: u8 asset kind (AssetKind), u8 zero, u16 name length L (1..kMaxNameLength),
//                 u64 payload offset (from the start of the file), u64 payload size, then L bytes of name (UTF-8)
//   ...           payloads: each entry's bytes, as the packaged file of that kind holds them (assets.h)
// Entry names are unique within a bundle.
//
// Manifest (the payload of an entry of kind BundleManifest, named "AssetBundleManifest", by convention in the
// bundle "StreamingAssets"):
//   0       8     magic "PLMANIFS"
//   8       4     format version, 1
//   12      4     bundle count B (at most kMaxBundles)
//   16      ...   B records, each: u16 name length L (1..kMaxNameLength), L bytes of name, 16 bytes of content
//                 hash (MD5 of the bundle file's bytes), u32 dependency count D (< B), D × u32 bundle index
// Dependencies are direct ones, by index into the record list; none may name its own bundle, repeat, or close a
// cycle.
//
// Both parsers read untrusted bytes (bundles and manifests are downloaded): a truncated or oversized input, an
// offset outside the file, a duplicate name or a dependency cycle is an error, never a crash; the cycle check
// walks the graph iteratively, so no input can exhaust the stack. Opening a bundle reads the file and its index
// only; an entry becomes an asset the first time it is loaded, and later loads return that same asset.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/scene/routine.h"

namespace engine {

// A 128-bit content hash; text form: 32 lower-case hex digits.
struct Hash128 {
  std::array<std::uint8_t, 16> bytes{};

  static Hash128 Compute(std::span<const std::uint8_t> data);  // MD5
  // The hash of a file's bytes, read in pieces (a large download is never held whole); empty when the file
  // cannot be read.
  static std::optional<Hash128> ComputeFile(const std::filesystem::path& path);
  static std::optional<Hash128> Parse(std::string_view text);
  std::string ToString() const;
  bool IsValid() const;  // not all zero
  friend bool operator==(const Hash128&, const Hash128&) = default;
};

class AssetBundleManifest final : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::BundleManifest;
  static constexpr std::uint32_t kMaxBundles = 1u << 20;
  static constexpr std::size_t kMaxNameLength = 1024;

  struct BundleInfo {
    std::string name;
    Hash128 hash;
    std::vector<std::uint32_t> dependencies;  // indices
  };

  AssetBundleManifest() : Asset("AssetBundleManifest") {}
  AssetKind Kind() const override { return kKind; }
  std::size_t MemorySize() const override;

  // Null with `error` set when the bytes are not a valid manifest.
  static std::shared_ptr<AssetBundleManifest> Parse(std::span<const std::uint8_t> bytes, std::string* error);
  // Builds from a list; false with `error` on a duplicate name, an unknown dependency or a cycle.
  static std::shared_ptr<AssetBundleManifest> Make(std::vector<BundleInfo> bundles, std::string* error);
  std::string Serialize() const;

  // Every bundle name, in manifest order.
  std::vector<std::string> GetAllAssetBundles() const;
  // Direct dependencies of a bundle, in manifest order; empty for an unknown name.
  std::vector<std::string> GetDirectDependencies(std::string_view bundle) const;
  // Every dependency, nearest first, each once.
  std::vector<std::string> GetAllDependencies(std::string_view bundle) const;
  // The all-zero hash for an unknown name.
  Hash128 GetAssetBundleHash(std::string_view bundle) const;
  bool Contains(std::string_view bundle) const { return index_.count(bundle) > 0; }
  const std::vector<BundleInfo>& Bundles() const { return bundles_; }

 private:
  void DropContents() override {
    bundles_.clear();
    index_.clear();
  }
  std::vector<BundleInfo> bundles_;
  std::map<std::string, std::uint32_t, std::less<>> index_;
};

struct BundleEntry {
  AssetKind kind;
  std::string name;
  std::string bytes;
};

// The bytes of a bundle file holding `entries` (names must be unique; throws engine::Exception otherwise).
std::string BuildBundle(std::span<const BundleEntry> entries);

class AssetBundle final : public Object {
 public:
  static constexpr std::uint32_t kMaxEntries = 1u << 16;
  static constexpr std::size_t kMaxNameLength = 1024;

  // Null with `error` set when the file cannot be read or is not a valid bundle.
  static std::shared_ptr<AssetBundle> LoadFromFile(const std::filesystem::path& path, std::string* error = nullptr);
  static std::shared_ptr<AssetBundle> LoadFromMemory(std::string bytes, std::string* error = nullptr,
                                                     std::string name = {});

  // The file name the bundle was opened from (empty for one from memory).
  const std::string& Name() const { return name_; }
  std::vector<std::string> GetAllAssetNames() const;
  bool Contains(std::string_view asset_name) const;

  // Every entry as an asset, in bundle order; only those of `kind` when given. Entries that do not make an asset
  // are logged and left out.
  std::vector<AssetPtr> LoadAllAssets(std::optional<AssetKind> kind = std::nullopt);
  // The named entry; null when there is none (or not of `kind`).
  AssetPtr LoadAsset(std::string_view asset_name, std::optional<AssetKind> kind = std::nullopt);
  template <class T>
  std::shared_ptr<T> LoadAsset(std::string_view asset_name) {
    return AssetCast<T>(LoadAsset(asset_name, T::kKind));
  }

  // Closes the bundle: its bytes are dropped; with `unload_all_loaded_objects` the assets loaded from it are
  // unloaded too (otherwise they stay usable).
  void Unload(bool unload_all_loaded_objects);
  bool IsValid() const { return !unloaded_; }
  // Bytes held by the open bundle.
  std::size_t MemorySize() const { return unloaded_ ? 0 : bytes_.size(); }

 private:
  struct Entry {
    AssetKind kind;
    std::string name;
    std::size_t offset;
    std::size_t size;
    AssetPtr loaded;
  };
  AssetPtr Materialise(Entry& entry);

  std::string name_;
  std::string bytes_;
  std::vector<Entry> entries_;
  bool unloaded_ = false;
};

// An open that finishes later; like asset requests, the work is done when it is made.
class AssetBundleCreateRequest final : public AsyncOperation {
 public:
  explicit AssetBundleCreateRequest(const std::filesystem::path& path);
  bool IsDone() const override { return true; }
  const std::shared_ptr<AssetBundle>& Bundle() const { return bundle_; }
  const std::string& Error() const { return error_; }

 private:
  std::string error_;  // before bundle_: the open writes it while bundle_ is being initialised
  std::shared_ptr<AssetBundle> bundle_;
};

}  // namespace engine
