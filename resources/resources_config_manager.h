#pragma once
// ResourcesConfigManager: the resource manifest "ResourcesManifest" (resource name -> "Path") and the path rules
// that decide, per bundle, whether it is read from the package or from the download folder.
//
// Manifest rows are keyed by the resource name in lower case; lookups lower-case the name they are given. In
// packaged mode "Path" is the path below the packaged-resources root (an extension may be present; the loader
// cuts it); in bundle mode it is the bundle name.
//
// Bundle folders:
//   streaming location: on Android the application data path + "!assets/" + name (inside the package); on other
//                       platforms the streaming-assets folder + "/" + name
//   download folder:    the persistent data path + "/Resources/" + name
// A bundle is read from the download folder once the record "HotUpdateRecord" holds its name (any value but
// "null"). Bundle names come from downloaded manifests, so a name that is not a plain file name (empty, ".",
// "..", a separator, a NUL) is refused with an error instead of being joined to a folder.
//
// Main thread only. The manifest is read lazily, kept until ClearConfig, and read again by LoadResourceConfig
// (which the hot update calls after storing new bundles).

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/data/data_table.h"
#include "resources/assets_data.h"

namespace res {

class ResourcesConfigManager {
 public:
  static constexpr std::string_view c_ManifestFileName = "ResourcesManifest";
  static constexpr std::string_view c_PathKey = "Path";

  static void Initialize();
  // Reads the manifest for the current load mode; throws, naming the file and the fault, when it is damaged.
  static void LoadResourceConfig();
  // The manifest table of `text`, read from `source`; throws when the text is damaged (does not parse, has no
  // "Path" column or a row without a path, or stops inside a line). An empty text is an empty list.
  static core::DataTable ReadManifest(std::string_view text, const std::string& source);
  static void ClearConfig();

  static bool GetIsExitRes(std::string_view resName);
  // Throws "RecourcesConfigManager can't find ->" + lower-cased name + "<-" for a name outside the manifest.
  static const std::string& GetResourcePath(std::string_view bundleName);
  static std::string GetLoadPath(AssetsLoadType assetsloadType, std::string_view name);
  static std::string GetLoadPathBase(AssetsLoadType assetsloadType, std::string_view path);

  // The two bundle folders joined with a bundle name (refused names throw).
  static std::string StreamingPath(std::string_view bundleName);
  static std::string DownloadPath(std::string_view bundleName);
  static std::string DownloadFolder();
  static bool IsSafeBundleName(std::string_view bundleName);

  static const std::shared_ptr<core::DataTable>& Config() { return s_config; }
  static bool IsInit() { return s_isInit; }

 private:
  static inline std::shared_ptr<core::DataTable> s_config;
  static inline bool s_isInit = false;
  // Lower-cased name -> "Path", filled as names are asked for; emptied whenever the manifest is replaced.
  static inline std::unordered_map<std::string, std::string> s_paths;
};

}  // namespace res
