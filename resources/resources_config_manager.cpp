/*
 * Reads the resource manifest into a table and answers name lookups from it, then picks the folder
 * a bundle is opened from. The first lookup triggers Initialize, which loads the text according to
 * ResourceManager's load type and has ReadManifest check it before it replaces the current table.
 * Paths found are kept in s_paths by lower-cased name. GetLoadPath joins the two halves: it
 * returns the manifest path itself in packaged mode and a full bundle file path otherwise.
 */
#include "resources/resources_config_manager.h"

#include <algorithm>

#include "core/io/path_tool.h"
#include "engine/base/application.h"
#include "engine/assets/asset_bundle.h"
#include "engine/base/log.h"
#include "engine/base/text.h"
#include "resources/hot_update_record.h"
#include "resources/resource_io_tool.h"
#include "resources/resource_manager.h"

namespace res {

using engine::Lower;

bool ResourcesConfigManager::IsSafeBundleName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The explicit length 3 keeps the NUL in the searched set (slash, backslash, NUL); built from
  // the literal alone, the view would stop before it.
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string ResourcesConfigManager::StreamingPath(std::string_view bundleName) {
  if (!IsSafeBundleName(bundleName)) throw engine::Exception("Refused bundle name ->" + std::string(bundleName) + "<-");
  // Inside the installed package on Android; the desktop has no package and uses the streaming-assets folder.
  if (engine::Application::Platform() == engine::RuntimePlatform::Android)
    return engine::Application::DataPath() + "!assets/" + std::string(bundleName);
  return core::PathTool::GetAbsolutePath(core::ResLoadLocation::Streaming, bundleName);
}

std::string ResourcesConfigManager::DownloadFolder() { return core::PathTool::GetAssetsBundlePersistentPath(); }

std::string ResourcesConfigManager::DownloadPath(std::string_view bundleName) {
  if (!IsSafeBundleName(bundleName)) throw engine::Exception("Refused bundle name ->" + std::string(bundleName) + "<-");
  return DownloadFolder() + std::string(bundleName);
}

void ResourcesConfigManager::Initialize() {
  // Raised before the read, so a GetResourcePath call made while it runs does not start a second
  // one.
  s_isInit = true;
  try {
    LoadResourceConfig();
  } catch (...) {
    // Not read: the next lookup tries again and reports the same cause, rather than an unknown name.
    s_isInit = false;
    throw;
  }
}

void ResourcesConfigManager::LoadResourceConfig() {
  std::string text;
  std::string source = std::string(c_ManifestFileName) + ".txt";
  if (ResourceManager::LoadType() == AssetsLoadType::Resources) {
    text = ResourceIOTool::ReadStringByResource(source);
  } else {
    std::string name = Lower(c_ManifestFileName);
    std::string file;
    // The manifest's own bundle follows the same rule as the others: a record other than "null"
    // selects the downloaded copy.
    if (HotUpdateRecord::GetString(name, "null") != "null") {
      engine::Debug::Log("LoadResourceConfig 读取沙盒路径");
      file = DownloadPath(name);
    } else {
      engine::Debug::Log("LoadResourceConfig 读取stream路径");
      file = StreamingPath(name);
    }
    std::string error;
    auto bundle = engine::AssetBundle::LoadFromFile(file, &error);
    if (!bundle) throw engine::Exception("LoadResourceConfig: cannot open " + file + ": " + error);
    auto asset = bundle->LoadAsset<engine::TextAsset>(c_ManifestFileName);
    if (asset) text = asset->Text();
    // The text has been copied out by now, and the asset pointer is only tested for null
    // afterwards. Unloading before that test closes the bundle on the failing path as well.
    bundle->Unload(true);
    if (!asset) throw engine::Exception("LoadResourceConfig: " + file + " holds no text " + std::string(c_ManifestFileName));
    source = std::string(c_ManifestFileName) + " in " + file;
  }
  // ReadManifest throws before the assignment, so a damaged manifest leaves the previous table and
  // its cached paths in place. Once the table is replaced, the cached paths must go too, as they
  // came from the old rows.
  s_config = std::make_shared<core::DataTable>(ReadManifest(text, source));
  s_paths.clear();
}

core::DataTable ResourcesConfigManager::ReadManifest(std::string_view text, const std::string& source) {
  auto damaged = [&](const std::string& why) {
    return engine::Exception("The resource manifest " + source + " is damaged: " + why);
  };
  core::DataTable table;
  try {
    table = core::DataTable::Analysis(text);
  } catch (const std::exception& e) {
    throw damaged(e.what());
  }
  table.m_tableName = std::string(c_ManifestFileName);
  // A missing packaged manifest is an empty text and an empty list; anything else must be whole. The tool
  // that writes manifests ends every line, so a text that stops inside a line was cut short.
  if (text.empty()) return table;
  // Checked before the columns, so a truncated text is reported as cut short rather than by
  // whatever damage the cut caused further on.
  if (text.back() != '\n' && text.back() != '\r') throw damaged("it ends inside a line (cut short)");
  if (std::find(table.TableKeys.begin(), table.TableKeys.end(), c_PathKey) == table.TableKeys.end())
    throw damaged("it has no column " + std::string(c_PathKey));
  // Checking each row here means a missing path is reported with its resource id at load time, not
  // later as an empty path.
  for (const auto& id : table.TableIDs) {
    const core::SingleData* row = table.GetLineFromKey(id);
    std::optional<std::string_view> path;
    if (row) path = row->Find(c_PathKey);
    if (!path || path->empty()) throw damaged("the resource " + id + " has no " + std::string(c_PathKey));
  }
  return table;
}

// Only lowers the flag. The old table stays reachable through Config() until the next lookup reads
// a new one.
void ResourcesConfigManager::ClearConfig() { s_isInit = false; }

bool ResourcesConfigManager::GetIsExitRes(std::string_view resName) {
  std::string name = Lower(resName);
  // Unlike GetResourcePath, a manifest that cannot be read is logged and answered with false
  // instead of thrown. The flag stays down after a failure, so the next call tries again.
  if (!s_isInit || !s_config) {
    try {
      Initialize();
    } catch (const std::exception& e) {
      engine::Debug::LogError(engine::ExceptionText(e));
      return false;
    }
  }
  return s_config && s_config->GetLineFromKey(name) != nullptr;
}

// The returned reference points into s_paths. Adding further names does not disturb it, but
// LoadResourceConfig clears the map and ends it, so copy the string if it must outlive a manifest
// reload.
const std::string& ResourcesConfigManager::GetResourcePath(std::string_view bundleName) {
  std::string name = Lower(bundleName);
  if (!s_isInit) Initialize();
  if (auto it = s_paths.find(name); it != s_paths.end()) return it->second;
  const core::SingleData* row = s_config ? s_config->GetLineFromKey(name) : nullptr;
  if (!row) throw engine::Exception("RecourcesConfigManager can't find ->" + name + "<-");
  auto path = row->GetString(c_PathKey).value_or(std::string());
  return s_paths.emplace(std::move(name), std::move(path)).first->second;
}

std::string ResourcesConfigManager::GetLoadPath(AssetsLoadType assetsloadType, std::string_view name) {
  const std::string& p = GetResourcePath(name);
  if (assetsloadType == AssetsLoadType::Resources) return p;
  return GetLoadPathBase(assetsloadType, p);
}

std::string ResourcesConfigManager::GetLoadPathBase(AssetsLoadType, std::string_view path) {
  // The record is asked with the bundle name exactly as the manifest spells it; only the resource
  // name was lower-cased on the way here.
  if (HotUpdateRecord::GetString(path, "null") == "null") return StreamingPath(path);
  return DownloadPath(path);
}

}  // namespace res
