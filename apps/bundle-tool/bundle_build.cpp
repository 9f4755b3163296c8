/*
 * Turns a resource folder into one bundle file per resource plus two bundles that describe them.
 * ScanResources supplies the sorted, checked list that both manifest tables and BuildBundles work
 * from. BuildBundles writes the bundles first, gathers a name and hash for each, then resolves the
 * dependency text against those names and writes the bundle manifest last. Failures travel as
 * engine::Exception to the caller, and files written before one stay in the output folder.
 */
#include "apps/bundle-tool/bundle_build.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "core/io/file_write.h"
#include "engine/assets/asset_bundle.h"
#include "engine/base/log.h"
#include "engine/base/text.h"

namespace bundle_tool {
namespace {

using engine::Lower;

// Binary mode keeps the bytes unchanged, since they are both bundled and hashed. Calling str() on
// the moved stream hands over its buffer without another copy.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw engine::Exception("cannot read " + file.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

void Write(const std::filesystem::path& file, const std::string& bytes) {
  std::string reason;
  if (!core::WriteFileAtomically(file, bytes, &reason)) throw engine::Exception("cannot write " + file.string() + ": " + reason);
}

// Both modes share the two header rows and the lower-cased key; only the second column differs.
// Mars.png in Planets gives the row "mars", then "Planets/Mars.png" in packaged mode or
// "planets_mars" in bundle mode.
std::string Table(const std::vector<Resource>& resources, bool bundleMode) {
  std::string out = "key\tPath\r\ntype\tString\r\n";
  for (const auto& r : resources) out += Lower(r.name) + "\t" + (bundleMode ? r.bundleName : r.path) + "\r\n";
  return out;
}

}  // namespace

std::vector<Resource> ScanResources(const std::filesystem::path& folder) {
  std::vector<Resource> out;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) throw engine::Exception("not a folder: " + folder.string());
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    auto relative = std::filesystem::relative(it->path(), folder).generic_string();
    // The manifest is itself written into this folder, so listing it would change the next
    // manifest.
    if (relative == "ResourcesManifest.txt") continue;
    auto kind = engine::AssetKindForExtension(it->path().extension().string());
    if (!kind) continue;
    std::string withoutExtension = relative.substr(0, relative.size() - it->path().extension().string().size());
    std::string bundle = Lower(withoutExtension);
    std::replace(bundle.begin(), bundle.end(), '/', '_');
    out.push_back({it->path().stem().string(), relative, bundle, *kind});
  }
  if (ec) throw engine::Exception("cannot list " + folder.string() + ": " + ec.message());
  // Directory iteration has no fixed order; sorting makes the manifest text repeatable, which the
  // byte comparison of --check relies on.
  std::sort(out.begin(), out.end(), [](const Resource& a, const Resource& b) { return a.path < b.path; });
  // Both checks are needed: "a/b_c.png" and "a_b/c.png" have different names but share the bundle
  // name "a_b_c". The maps keep the first path so that the message can name both files.
  std::map<std::string, std::string> names, bundles;
  for (const auto& r : out) {
    if (auto [it, added] = names.emplace(Lower(r.name), r.path); !added)
      throw engine::Exception("two resources named " + Lower(r.name) + ": " + it->second + " and " + r.path);
    if (auto [it, added] = bundles.emplace(r.bundleName, r.path); !added)
      throw engine::Exception("two resources make the bundle " + r.bundleName + ": " + it->second + " and " + r.path);
    // BuildBundles writes these two itself. The comparison is in lower case because bundle names
    // already are, which also keeps "streamingassets" from meeting "StreamingAssets" where file
    // names ignore case.
    if (r.bundleName == "resourcesmanifest" || r.bundleName == "streamingassets")
      throw engine::Exception("the bundle name " + r.bundleName + " is reserved (" + r.path + ")");
  }
  return out;
}

std::string PackagedManifest(const std::vector<Resource>& resources) { return Table(resources, false); }
std::string BundleManifestTable(const std::vector<Resource>& resources) { return Table(resources, true); }

std::map<std::string, std::vector<std::string>> ParseDependencies(const std::string& text,
                                                                  const std::vector<std::string>& bundles) {
  std::set<std::string> known(bundles.begin(), bundles.end());
  std::map<std::string, std::vector<std::string>> out;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::istringstream words(line);
    std::string bundle, dep;
    // A "#" counts only at the start of the first word; further along the line it is read as a
    // dependency name and rejected as unknown.
    if (!(words >> bundle) || bundle.front() == '#') continue;
    if (!known.count(bundle)) throw engine::Exception("dependencies line " + std::to_string(number) + ": unknown bundle " + bundle);
    // Lines for the same bundle add up, and repeats are dropped: "a b c b" followed by "a d" gives
    // a the list b, c, d.
    auto& deps = out[bundle];
    while (words >> dep) {
      if (!known.count(dep)) throw engine::Exception("dependencies line " + std::to_string(number) + ": unknown bundle " + dep);
      if (std::find(deps.begin(), deps.end(), dep) == deps.end()) deps.push_back(dep);
    }
  }
  return out;
}

BuildReport BuildBundles(const std::filesystem::path& folder, const std::filesystem::path& out,
                         const std::string& dependencyText) {
  auto resources = ScanResources(folder);
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) throw engine::Exception("cannot create " + out.string() + ": " + ec.message());

  std::vector<engine::AssetBundleManifest::BundleInfo> infos;
  BuildReport report;
  // Appends to infos and report.bundles together, so a bundle has the same position in both. The
  // hash covers the finished bundle bytes, exactly as written to disk.
  auto add = [&](const std::string& bundleName, engine::BundleEntry entry) {
    std::vector<engine::BundleEntry> entries{std::move(entry)};
    std::string bytes = engine::BuildBundle(entries);
    Write(out / bundleName, bytes);
    auto data = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    infos.push_back({bundleName, engine::Hash128::Compute(data), {}});
    report.bundles.push_back(bundleName);
  };
  for (const auto& r : resources) add(r.bundleName, {r.kind, r.name, ReadAll(folder / r.path)});
  add("resourcesmanifest", {engine::AssetKind::Text, "ResourcesManifest", BundleManifestTable(resources)});

  std::map<std::string, std::uint32_t> index;
  // The manifest refers to dependencies by position in infos, not by name. The lookups below find
  // existing entries, because ParseDependencies accepts only names from report.bundles.
  for (std::uint32_t i = 0; i < infos.size(); ++i) index[infos[i].name] = i;
  for (const auto& [bundle, deps] : ParseDependencies(dependencyText, report.bundles))
    for (const auto& dep : deps) infos[index[bundle]].dependencies.push_back(index[dep]);

  std::string error;
  auto manifest = engine::AssetBundleManifest::Make(std::move(infos), &error);
  if (!manifest) throw engine::Exception("bundle manifest: " + error);
  std::vector<engine::BundleEntry> entries{{engine::AssetKind::BundleManifest, "AssetBundleManifest", manifest->Serialize()}};
  // Written after the bundles it describes, and only once Make has accepted the dependencies. It
  // is not in report.bundles, so no dependency line can name it.
  Write(out / "StreamingAssets", engine::BuildBundle(entries));
  return report;
}

}  // namespace bundle_tool
