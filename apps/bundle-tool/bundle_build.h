#pragma once
// The content build of the resource layer: from a packaged-resources folder, the resource manifest of packaged
// mode, and the bundle form (one bundle per resource, the bundle "resourcesmanifest" with the bundle-mode
// resource manifest, and the bundle "StreamingAssets" with the bundle manifest of names, dependencies and hashes).
//
// A resource's name is its file name without extension; the manifest keys it in lower case, so two files of one
// name (in any folders, any letter case) are an error. Its bundle name is its path below the folder, without
// extension, lower-cased, with "/" turned into "_": bundle names are plain file names.
//
// Dependencies between bundles are listed in a text file, one bundle a line: "<bundle> <dependency> ...";
// blank lines and lines starting with "#" are skipped.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/assets.h"

namespace bundle_tool {

struct Resource {
  std::string name;        // file name without extension, as written
  std::string path;        // below the folder, with extension, "/" separated
  std::string bundleName;  // lower-case, flat
  engine::AssetKind kind;
};

// Every resource file of the folder (skipping the manifest itself), sorted by path. Throws engine::Exception
// on a duplicate name or bundle name.
std::vector<Resource> ScanResources(const std::filesystem::path& folder);

// Manifest texts (data-table form: key row "key\tPath", a type row, one row per resource).
std::string PackagedManifest(const std::vector<Resource>& resources);
std::string BundleManifestTable(const std::vector<Resource>& resources);

// Bundle name -> direct dependencies, from the dependency file's text. Throws on a line naming an unknown bundle.
std::map<std::string, std::vector<std::string>> ParseDependencies(const std::string& text,
                                                                  const std::vector<std::string>& bundles);

struct BuildReport {
  std::vector<std::string> bundles;  // written, in manifest order
};
// Writes the bundle form into `out`. Throws engine::Exception on any failure (a bad input, a failed write, a
// dependency cycle).
BuildReport BuildBundles(const std::filesystem::path& folder, const std::filesystem::path& out,
                         const std::string& dependencyText);

}  // namespace bundle_tool
