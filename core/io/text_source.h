#pragma once
// The seam through which the core reads packaged texts and plain files.
//
// Tables, records and configs ask for a packaged text by resource name and give their reference back when
// they drop it; the resource facade, a layer above, owns the real lookup (manifest, bundles, reference
// counts) and installs itself here with TextSource::Set. Until it does, a folder backing serves:
// "<data path>/Resources/<name>.txt" for packaged texts and the file system for plain files.
//
// Resource names are matched without regard to letter case, as the manifest's keys are lower case.
// Names come from tables and configs that may be downloaded, so a name that would leave the resources
// folder (an absolute path, a ".." step) is refused: it finds nothing.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace core {

class ITextSource {
 public:
  virtual ~ITextSource() = default;

  // The packaged text of that name, counting one reference; empty when there is none.
  virtual std::optional<std::string> LoadText(std::string_view name) = 0;
  // Gives back `count` references taken by LoadText.
  virtual void ReleaseText(std::string_view name, int count) = 0;
  virtual bool Exists(std::string_view name) = 0;

  // Whole plain files. A missing or unreadable file gives empty.
  virtual std::optional<std::string> ReadFile(const std::filesystem::path& path) = 0;
  // Replaces the file atomically (temporary file, then rename). False, with the failure logged, when the
  // write did not happen.
  virtual bool WriteFile(const std::filesystem::path& path, std::string_view bytes) = 0;
};

// The stand-in backing: a folder of packaged texts and the plain file system.
class FolderTextSource final : public ITextSource {
 public:
  explicit FolderTextSource(std::filesystem::path assetsFolder);

  std::optional<std::string> LoadText(std::string_view name) override;
  void ReleaseText(std::string_view name, int count) override;
  bool Exists(std::string_view name) override;
  std::optional<std::string> ReadFile(const std::filesystem::path& path) override;
  bool WriteFile(const std::filesystem::path& path, std::string_view bytes) override;

  const std::filesystem::path& AssetsFolder() const { return assets_; }
  // References currently held on a name (lower-cased), for tests and leak checks.
  int ReferenceCount(std::string_view name) const;
  // The file a resource name resolves to, when it exists.
  std::optional<std::filesystem::path> Resolve(std::string_view name) const;

 private:
  std::filesystem::path assets_;
  mutable std::mutex counts_lock_;
  std::map<std::string, int, std::less<>> counts_;
};

// The process-wide seam. Safe to call from any thread; the backing is swapped atomically.
class TextSource {
 public:
  static std::shared_ptr<ITextSource> Current();
  // Installs a backing; nullptr goes back to the folder backing.
  static void Set(std::shared_ptr<ITextSource> source);
  // The folder the default backing reads: the engine's data path (engine::Application::DataPath) unless
  // set here; empty goes back to the data path. This changes the default backing, not one installed with Set.
  static void SetAssetsFolder(std::optional<std::filesystem::path> folder);
  static std::filesystem::path AssetsFolder();

  static std::optional<std::string> LoadText(std::string_view name) { return Current()->LoadText(name); }
  static void ReleaseText(std::string_view name, int count) { Current()->ReleaseText(name, count); }
  static bool Exists(std::string_view name) { return Current()->Exists(name); }
  static std::optional<std::string> ReadFile(const std::filesystem::path& p) { return Current()->ReadFile(p); }
  static bool WriteFile(const std::filesystem::path& p, std::string_view bytes) {
    return Current()->WriteFile(p, bytes);
  }
};

}  // namespace core
