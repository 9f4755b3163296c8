/*
 * Carries one update run through nested routines: HotUpdateProgress awaits CheckVersion, which
 * awaits DownLoadFile, which awaits StartDownLoad, which ends in the plain call SwitchOver. The
 * stages hand data on through the class's statics rather than parameters: Init fills the local
 * version and the URLs, and CheckVersion and DownLoadFile keep the raw server bytes that
 * SwitchOver later stores. A stage that fails reports the final status itself and returns. The
 * routines awaiting it do nothing afterwards, so no second final status follows. The local-version
 * functions also work outside a run.
 */
#include "resources/hot_update_manager.h"

#include <algorithm>
#include <filesystem>

#include "core/app/application_manager.h"
#include "engine/base/application.h"
#include "engine/net/http.h"
#include "engine/base/log.h"
#include "engine/base/text.h"
#include "resources/bundle_loader.h"
#include "resources/hot_update_record.h"
#include "resources/hot_update_store.h"
#include "resources/resource_io_tool.h"
#include "resources/resource_manager.h"
#include "resources/resources_config_manager.h"

namespace res {
namespace {

using Status = HotUpdateStatusEnum;

using engine::AsBytes;
using engine::Lower;

// The version file and the manifest: small, kept in memory, within the run's bounds.
engine::HttpRequest SmallDownload(const std::string& url) {
  engine::HttpRequestDesc desc;
  desc.url = url;
  desc.timeoutSeconds = HotUpdateManager::s_settings.smallFileTimeoutSeconds;
  desc.maxResponseBytes = HotUpdateManager::s_settings.maxSmallFileBytes;
  return engine::Http::Send(std::move(desc));
}

// The copy takes its length from the span, so zero bytes inside a bundle survive, and the caller
// can drop the request while it goes on using the bytes.
std::string BodyOf(const engine::HttpRequest& request) {
  auto bytes = request.bytes();
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The text asset "Version" of the bundle file at `path`.
std::optional<std::string> ReadVersionBundleFile(const std::string& path, std::string* error) {
  std::string why;
  auto bundle = engine::AssetBundle::LoadFromFile(path, &why);
  if (!bundle) {
    if (error) *error = "cannot open " + path + ": " + why;
    return std::nullopt;
  }
  auto text = bundle->LoadAsset<engine::TextAsset>(HotUpdateVersionFile::c_versionFileName);
  // `out` takes its own copy of the text before the bundle is unloaded with its assets. An asset
  // that exists but is empty gives an empty string, not a failure; only a missing asset gives
  // nullopt.
  std::optional<std::string> out;
  if (text) out = text->Text();
  bundle->Unload(true);
  if (!out && error) *error = path + " holds no text " + std::string(HotUpdateVersionFile::c_versionFileName);
  return out;
}

}  // namespace

HotUpdateStatusInfo HotUpdateStatusInfo::s_info;

HotUpdateStatusInfo HotUpdateStatusInfo::GetUpdateInfo(HotUpdateStatusEnum status, float progress) {
  s_info.m_status = status;
  if (!s_info.m_loadState) s_info.m_loadState = std::make_shared<LoadState>();
  // The exact comparison works because the ends NoUpdate and UpdateSuccess pass a literal 1, while
  // running stages stay below it: with 3 bundles the last one reports 0.2 + 0.8 * 3/4 = 0.8. A run
  // that ends in failure or in NeedUpdateApplication therefore leaves isDone false, so a receiver
  // has to look at the status as well.
  s_info.m_loadState->isDone = progress == 1.0f;
  s_info.m_loadState->progress = progress;
  s_info.isFailed = status == Status::VersionFileDownLoadFail || status == Status::Md5FileDownLoadFail ||
                    status == Status::UpdateFail;
  return s_info;
}

// ---- the local version ----

std::optional<std::string> HotUpdateManager::ReadVersionContent(std::string* error) {
  if (ResourceManager::LoadType() == AssetsLoadType::Resources) {
    std::string text = ResourceIOTool::ReadStringByResource(std::string(c_versionFileName) + ".json");
    if (text.empty()) {
      if (error) *error = "no packaged text " + std::string(c_versionFileName);
      return std::nullopt;
    }
    return text;
  }
  std::string file;
  std::string label;
  // This flag is written by SwitchOver together with the bundle hashes, so the download folder's
  // version counts only after a completed switch. Files lying there without the flag are ignored.
  if (HotUpdateRecord::GetBool(c_useHotUpdateRecordKey, false)) {
    file = ResourcesConfigManager::DownloadPath(c_versionFileName);
    label = "沙盒路径版本：";
  } else {
    // The packaged version bundle is looked up in lower case, while the downloaded one keeps the
    // spelling under which SwitchOver stages it. The two spellings must not be unified on a file
    // system that distinguishes case.
    file = ResourcesConfigManager::StreamingPath(Lower(c_versionFileName));
    label = "Streaming路径版本：";
  }
  auto text = ReadVersionBundleFile(file, error);
  if (text) engine::Debug::Log(label + *text);
  return text;
}

std::optional<std::string> HotUpdateManager::ReadLocalVersionContent(std::string* error) {
  return ReadVersionBundleFile(ResourcesConfigManager::DownloadPath(c_versionFileName), error);
}

bool HotUpdateManager::GetVersion(const std::string& path, int& bigVersion, int& smallVersion, std::string* error) {
  // The three steps, reading, parsing and extracting the numbers, each fill `error` for
  // themselves. The output parameters are written only after all of them succeed, so on false the
  // caller's values are unchanged.
  auto text = ReadVersionBundleFile(path, error);
  if (!text) return false;
  auto config = HotUpdateVersionFile::Parse(*text, error);
  if (!config) return false;
  auto version = HotUpdateVersionFile::GetVersion(*config, error);
  if (!version) return false;
  bigVersion = version->large;
  smallVersion = version->small;
  return true;
}

void HotUpdateManager::Init() {
  std::string error;
  // Emptied first so that a failed read cannot leave an earlier version in place; CheckVersion
  // takes an empty value as a reason to end the run.
  s_versionConfig.reset();
  if (auto text = ReadVersionContent(&error)) s_versionConfig = HotUpdateVersionFile::Parse(*text, &error);
  if (!s_versionConfig) engine::Debug::LogError("HotUpdateManager: local version file unreadable: " + error);
  // Needs downLoadServicePath to be set already. With service path S and application version 1.2
  // the base is S/Android/1.2/, and a bundle's name is appended to it directly, which is why it
  // ends in a slash.
  std::string base = downLoadServicePath + "/" + std::string(platform()) + "/" + engine::Application::Version() + "/";
  s_versionFileDownLoadPath = base + Lower(c_versionFileName);
  s_ManifestFileDownLoadPath = base + std::string(AssetsManifestManager::c_ManifestFileName);
  s_resourcesFileDownLoadPath = base;
  engine::Debug::Log("=====>" + s_versionFileDownLoadPath);
}

std::string HotUpdateManager::GetHotUpdateVersion() {
  std::string error;
  // A failed read leaves s_versionConfig empty, so the next call tries again instead of
  // remembering the failure. SwitchOver empties it on purpose to make this branch read the new
  // version.
  if (!s_versionConfig) {
    if (auto text = ReadVersionContent(&error)) s_versionConfig = HotUpdateVersionFile::Parse(*text, &error);
  }
  std::optional<HotUpdateVersionNumber> version;
  if (s_versionConfig) version = HotUpdateVersionFile::GetVersion(*s_versionConfig, &error);
  if (!version) {
    engine::Debug::LogError("GetHotUpdateVersion: " + error);
    return "0.0";
  }
  return version->ToString();
}

bool HotUpdateManager::CheckLocalVersion() {
  // Becomes true only in the last step of the lambda, so every early return below means false,
  // including the ordinary case of a download folder without a version file.
  bool result = false;
  engine::Guarded("", [&] {
    std::string streaming = ResourcesConfigManager::StreamingPath(Lower(c_versionFileName));
    engine::Debug::Log(streaming);
    std::error_code ec;
    if (!std::filesystem::exists(streaming, ec)) {
      engine::Debug::LogError("本地 Version 文件不存在，请先创建本地文件！");
      return;
    }
    int sL = 0, sS = 0, pL = 0, pS = 0;
    std::string error;
    if (!GetVersion(streaming, sL, sS, &error)) {
      engine::Debug::LogError(error);
      return;
    }
    std::string persistent = ResourcesConfigManager::DownloadPath(c_versionFileName);
    if (!std::filesystem::exists(persistent, ec)) {
      engine::Debug::Log("沙盒 Version 文件不存在！");
      return;
    }
    if (!GetVersion(persistent, pL, pS, &error)) {
      engine::Debug::LogError(error);
      return;
    }
    engine::Debug::Log("largeVersionKey Streaming " + std::to_string(sL) + " 本地 " + std::to_string(pL));
    engine::Debug::Log("smallVersonKey Streaming  " + std::to_string(sS) + " 本地 " + std::to_string(pS));
    // The download is kept only when strictly newer. Package 2.3 against download 2.4 keeps it;
    // 2.3 against 2.3 drops it, since pS > sS fails; 3.0 against 2.9 drops it, since the large
    // number decides first. Both outcomes count as success.
    if (!(pL > sL || (pL == sL && pS > sS))) {
      engine::Debug::Log("Streaming版本比Persistent版本还要新");
      if (s_freeMemory) s_freeMemory();
      // The record is emptied before the manifest is read again, so that the reload already finds
      // the update out of use.
      HotUpdateRecord::CleanRecord();
      AssetsManifestManager::LoadAssetsManifest();
    }
    result = true;
  });
  return result;
}

// ---- progress and reports ----

float HotUpdateManager::GetHotUpdateProgress(bool isDownLoadVersion, bool isDownLoadMd5, float progress) {
  // The flags tell which stages are finished, and each stage's own 0 to 1 is scaled into its share
  // of the bar. A half-loaded manifest gives 0.1 + 0.1 * 0.5 = 0.15, half of the bundle stage 0.2
  // + 0.8 * 0.5 = 0.6. While the version stage is unfinished the second flag is ignored.
  float p = std::clamp(progress, 0.0f, 1.0f);
  if (!isDownLoadVersion) return 0.1f * p;
  if (isDownLoadMd5) return 0.2f + 0.8f * p;
  return 0.1f + 0.1f * p;
}

float HotUpdateManager::GetDownLoadFileProgress(int index) {
  // Dividing by n + 1 keeps the last bundle below 1, leaving room for the switch: with 4 bundles
  // index 0 gives 0.2 and index 3 gives 0.8. An empty list is possible when the version number
  // rose but no bundle changed.
  auto n = static_cast<int>(s_downLoadList.size());
  if (n > 0) return static_cast<float>(index + 1) / static_cast<float>(n + 1);
  engine::Debug::Log("更新列表为 0");
  return 0.95f;
}

void HotUpdateManager::UpdateDateCallBack(HotUpdateStatusEnum status, float progress) {
  HotUpdateStatusInfo info = HotUpdateStatusInfo::GetUpdateInfo(status, progress);
  engine::Guarded("UpdateDateCallBack Error :", [&] {
    // A missing callback is raised as an exception so that it ends in the same guard as a callback
    // that throws.
    if (s_UpdateCallBack.Empty()) throw engine::Exception("no callback to report to");
    s_UpdateCallBack.Raise(info);
  });
}

// ---- the run ----

void HotUpdateManager::StartHotUpdate(std::string hotUpdateURL, HotUpdateCallBack CallBack) {
  // Tested before any static is touched: the running routines still use the URLs and the callback
  // that a second start would overwrite.
  if (s_running) {
    engine::Debug::LogError("StartHotUpdate: a hot update is already running; " + hotUpdateURL + " not started");
    return;
  }
  // Both are stored before Init and the routine start, because Init builds the URLs from the path
  // and the first report needs the callback.
  downLoadServicePath = std::move(hotUpdateURL);
  s_UpdateCallBack = std::move(CallBack);
  Init();
  auto* host = core::ApplicationManager::Instance();
  if (!host || host->StartRoutine(HotUpdateProgress()) == 0) {
    // An inactive entry object runs no routine; the caller still hears how the run ended.
    engine::Debug::LogError("StartHotUpdate: the entry object cannot run the hot update");
    UpdateDateCallBack(Status::VersionFileDownLoadFail, 0);
  }
}

engine::Routine HotUpdateManager::HotUpdateProgress() {
  // Cleared however the run ends, also when its routine is stopped with the entry object.
  struct Running {
    Running() { s_running = true; }
    ~Running() { s_running = false; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
  } running;
  co_await CheckVersion();
}

engine::Routine HotUpdateManager::CheckVersion() {
  UpdateDateCallBack(Status::DownLoadingVersionFile, 0);
  std::string error;
  std::optional<HotUpdateVersionNumber> local;
  if (s_versionConfig) local = HotUpdateVersionFile::GetVersion(*s_versionConfig, &error);
  else error = "not readable";
  if (!local) {
    engine::Debug::LogError("Local Version File Error: " + error);
    UpdateDateCallBack(Status::VersionFileDownLoadFail, 0);
    co_return;
  }

  const std::string url = s_versionFileDownLoadPath;
  engine::HttpRequest request = SmallDownload(url);
  engine::Debug::Log("服务器获取版本文件 ：" + url);
  while (!request.isDone()) {
    UpdateDateCallBack(Status::DownLoadingVersionFile, GetHotUpdateProgress(false, false, request.progress()));
    co_await engine::EndOfFrame{};
  }
  if (!request.error().empty()) {
    engine::Debug::LogError("Version File DownLoad Error URL:" + url + " error:" + request.error());
    UpdateDateCallBack(Status::VersionFileDownLoadFail, 0);
    co_return;
  }
  std::string bytes = BodyOf(request);
  request = {};
  auto text = HotUpdateVersionFile::ReadBundleText(bytes, &error);
  if (!text) {
    engine::Debug::LogError("Version File DownLoad Error URL:" + url + " error:" + error);
    UpdateDateCallBack(Status::VersionFileDownLoadFail, 0);
    co_return;
  }
  // The text is kept for comparing and the untouched bytes for storing, so that SwitchOver writes
  // the very file the server sent.
  s_versionFileCache = *text;
  s_versionByteCache = std::move(bytes);
  UpdateDateCallBack(Status::DownLoadingVersionFile, GetHotUpdateProgress(false, false, 1));
  engine::Debug::Log("服务器版本：" + s_versionFileCache);
  std::optional<HotUpdateVersionNumber> server;
  if (auto config = HotUpdateVersionFile::Parse(s_versionFileCache, &error))
    server = HotUpdateVersionFile::GetVersion(*config, &error);
  if (!server) {
    engine::Debug::LogError("Version File DownLoad Error URL:" + url + " error:" + error);
    UpdateDateCallBack(Status::VersionFileDownLoadFail, 0);
    co_return;
  }

  // The large number decides alone unless both are equal. Local 1.5 against server 2.0 asks for a
  // new installation, local 2.0 against 1.9 needs nothing although 9 > 0, and local 1.5 against
  // 1.6 goes on to the download.
  if (local->large < server->large) {
    engine::Debug::Log("需要更新整包");
    UpdateDateCallBack(Status::NeedUpdateApplication, 0.1f);
  } else if (server->large < local->large) {
    engine::Debug::Log("服务器大版本比较小，无需更新，直接进入游戏");
    UpdateDateCallBack(Status::NoUpdate, 1);
  } else if (local->small < server->small) {
    engine::Debug::Log("服务器小版本比较大，更新文件");
    UpdateDateCallBack(Status::Updating, 0.1f);
    co_await DownLoadFile();
  } else {
    engine::Debug::Log("服务器小版本比较小或者相同，无需更新，直接进入游戏");
    UpdateDateCallBack(Status::NoUpdate, 1);
  }
}

engine::Routine HotUpdateManager::DownLoadFile() {
  UpdateDateCallBack(Status::DownLoadingManifestFile, 0.1f);
  const std::string url = s_ManifestFileDownLoadPath;
  engine::HttpRequest request = SmallDownload(url);
  engine::Debug::Log("服务器获取清单文件 ：" + url);
  while (!request.isDone()) {
    UpdateDateCallBack(Status::DownLoadingManifestFile, GetHotUpdateProgress(true, false, request.progress()));
    co_await engine::EndOfFrame{};
  }
  if (!request.error().empty()) {
    engine::Debug::LogError("MD5 DownLoad Error " + request.error());
    UpdateDateCallBack(Status::Md5FileDownLoadFail, 0.1f);
    co_return;
  }
  co_await engine::EndOfFrame{};
  std::string bytes = BodyOf(request);
  request = {};
  std::string error;
  std::shared_ptr<engine::AssetBundleManifest> manifest;
  if (auto bundle = engine::AssetBundle::LoadFromMemory(bytes, &error)) {
    manifest = bundle->LoadAsset<engine::AssetBundleManifest>(AssetsManifestManager::c_ManifestObjectName);
    // Unloaded with false, unlike the version bundle, because the manifest object is still used
    // after the bundle is gone.
    bundle->Unload(false);
    if (!manifest) error = "no valid " + std::string(AssetsManifestManager::c_ManifestObjectName) + " in it";
  }
  if (!manifest) {
    engine::Debug::LogError("MD5 DownLoad Error " + url + ": " + error);
    UpdateDateCallBack(Status::Md5FileDownLoadFail, 0.1f);
    co_return;
  }
  s_ManifestCache = std::move(manifest);
  s_ManifestByteCache = std::move(bytes);
  UpdateDateCallBack(Status::DownLoadingManifestFile, 0.2f);

  // CheckBundleList only appends, so entries of an earlier run have to go first.
  s_downLoadList.clear();
  // The shared pointer is held in a local so that the manifest outlives the comparison, which gets
  // only a raw pointer; that pointer may be null.
  auto local = AssetsManifestManager::GetManifest();
  CheckBundleList(*s_ManifestCache, local.get());
  co_await StartDownLoad();
}

void HotUpdateManager::CheckBundleList(const engine::AssetBundleManifest& server,
                                       const engine::AssetBundleManifest* local) {
  // Walks the server's bundles only, so one that exists just in the local manifest is neither
  // listed nor deleted.
  for (const auto& b : server.Bundles()) {
    engine::Hash128 localHash = local ? local->GetAssetBundleHash(b.name) : engine::Hash128{};
    if (!(b.hash == localHash)) s_downLoadList.push_back({b.name, b.hash});
  }
}

engine::Routine HotUpdateManager::StartDownLoad() {
  auto progressOf = [](int index) { return GetHotUpdateProgress(true, true, GetDownLoadFileProgress(index)); };
  engine::Debug::Log("下载服务器文件到本地");
  float progress = progressOf(0);
  UpdateDateCallBack(Status::Updating, progress);

  // Names come from the server and become file names: one that is not a plain file name fails the update
  // before anything is fetched.
  for (std::size_t i = 0; i < s_downLoadList.size(); ++i) {
    if (ResourcesConfigManager::IsSafeBundleName(s_downLoadList[i].name)) continue;
    engine::Debug::LogError("下载出错！ refused bundle name ->" + s_downLoadList[i].name + "<-");
    UpdateDateCallBack(Status::UpdateFail, progressOf(static_cast<int>(i)));
    co_return;
  }

  // Names of bundles waiting in the staging folder. Those already stored with the right hash stay
  // out, so SwitchOver neither moves them nor rewrites their record.
  std::vector<std::string> staged;
  for (std::size_t i = 0; i < s_downLoadList.size(); ++i) {
    // Copied, not referenced: the routine suspends below, and a change to the static list in the
    // meantime would leave a reference dangling.
    const DownLoadData entry = s_downLoadList[i];
    const int index = static_cast<int>(i);
    // A missing or unparsable record becomes the default hash. The IsValid test below keeps that
    // default from counting as stored when the listed hash is the default too.
    auto stored = engine::Hash128::Parse(HotUpdateRecord::GetString(entry.name, "null")).value_or(engine::Hash128{});
    // Finds bundles that an earlier, failed run had already checked and staged, so a new run goes
    // on from there instead of fetching them again.
    bool inStaging = !(stored == entry.md5) && HotUpdateStore::IsStaged(entry.name, entry.md5);
    if ((stored == entry.md5 && entry.md5.IsValid()) || inStaging) {
      engine::Debug::Log("文件已更新完毕 " + entry.name);
      if (inStaging) staged.push_back(entry.name);
      progress = progressOf(index);
      UpdateDateCallBack(Status::Updating, progress);
      continue;
    }

    // The body goes to a hidden file in the staging folder as it arrives, within the run's time and size bounds.
    const std::string url = s_resourcesFileDownLoadPath + entry.name;
    const std::string partial = HotUpdateStore::PartialPath(entry.name);
    engine::HttpRequestDesc desc;
    desc.url = url;
    desc.timeoutSeconds = s_settings.bundleTimeoutSeconds;
    desc.maxResponseBytes = s_settings.maxBundleBytes;
    desc.bodyFile = partial;
    engine::HttpRequest request = engine::Http::Send(std::move(desc));
    while (!request.isDone()) co_await engine::EndOfFrame{};
    std::string problem = request.error();
    request = {};
    if (problem.empty()) {
      // The checks run in order and the first failure sets `problem`: readable, matching the
      // listed hash, openable as a bundle. Staging comes last, so a file that fails a check never
      // takes its place among the staged ones.
      auto hash = engine::Hash128::ComputeFile(partial);
      std::string why;
      if (!hash)
        problem = "the download cannot be read back from " + partial;
      else if (!(*hash == entry.md5))
        problem = "content hash " + hash->ToString() + " is not the listed " + entry.md5.ToString();
      else if (!engine::AssetBundle::LoadFromFile(partial, &why))
        problem = "not a bundle: " + why;
      else if (!HotUpdateStore::StageDownloaded(entry.name, partial))
        problem = "could not be stored";
    }
    if (!problem.empty()) {
      // The error code overload keeps a missing or locked file from throwing here, which would
      // skip the UpdateFail report. Bundles staged earlier in the loop are left for the next run.
      std::error_code ec;
      std::filesystem::remove(partial, ec);
      engine::Debug::LogError("下载出错！ " + url + " " + problem);
      UpdateDateCallBack(Status::UpdateFail, progressOf(index));
      co_return;
    }
    engine::Debug::Log("下载成功！ " + url);
    staged.push_back(entry.name);
    progress = progressOf(index);
    UpdateDateCallBack(Status::Updating, progress);
  }

  std::string error;
  // Also reached with nothing staged: the new version file and manifest still have to be stored,
  // or the next start would find the same version difference again.
  if (!SwitchOver(staged, &error)) {
    engine::Debug::LogError("Hot update not stored: " + error);
    UpdateDateCallBack(Status::UpdateFail, progress);
    co_return;
  }
  UpdateDateCallBack(Status::UpdateSuccess, 1);
}

bool HotUpdateManager::SwitchOver(const std::vector<std::string>& staged, std::string* error) {
  const std::string versionName(c_versionFileName);
  const std::string manifestName(AssetsManifestManager::c_ManifestFileName);
  // Only staging is written here, so a failure leaves the files in use untouched.
  if (!HotUpdateStore::Stage(versionName, AsBytes(s_versionByteCache)) ||
      !HotUpdateStore::Stage(manifestName, AsBytes(s_ManifestByteCache))) {
    *error = "the version file or the manifest could not be stored";
    return false;
  }
  std::vector<std::string> files = staged;
  files.push_back(versionName);
  files.push_back(manifestName);
  HotUpdateRecord::Changes changes;
  for (const auto& name : staged) {
    // The names in `staged` were taken from s_downLoadList, so the search finds each one and `it`
    // can be dereferenced. That holds only while the list is unchanged since StartDownLoad. The
    // hash recorded here is what a later run compares to skip the bundle.
    auto it = std::find_if(s_downLoadList.begin(), s_downLoadList.end(), [&](const auto& d) { return d.name == name; });
    changes.strings.emplace_back(name, it->md5.ToString());
  }
  changes.bools.emplace_back(std::string(c_useHotUpdateRecordKey), true);

  HotUpdateCommit commit;
  if (!commit.Apply(files, changes, error)) return false;
  // The new manifests must read before the switch is kept; otherwise the old set comes back whole.
  auto reload = [] {
    ResourcesConfigManager::LoadResourceConfig();
    AssetsManifestManager::LoadAssetsManifest();
  };
  bool read = engine::Guarded("Hot update manifests unreadable: ", reload);
  auto now = AssetsManifestManager::GetManifest();
  // No exception is not proof enough: LoadAssetsManifest logs a manifest it cannot read and keeps
  // the previous one. Comparing the serialized manifest in force with the downloaded one shows
  // whether the new one was really taken.
  if (read && !(now && now->Serialize() == s_ManifestCache->Serialize())) read = false;
  if (!read) {
    // Undo brings back the files and the record; the reload after it is needed because memory may
    // already hold part of the new set.
    commit.Undo();
    engine::Guarded("Previous manifests unreadable: ", reload);
    *error = "the new manifests do not read";
    return false;
  }
  commit.Finish();
  HotUpdateStore::ClearStaging();
  s_versionConfig.reset();  // read again on next use: in bundle mode that is the stored version now
  // Done only after the switch is final, so a failed one leaves the cache alone. Without a loader
  // controller there is no cache to release.
  if (ResourceManager::GetLoadAssetsController()) ResourceManager::ReleaseAll(false);
  return true;
}

void HotUpdateManager::ResetForTests() {
  s_settings = {};
  s_versionConfig.reset();
  downLoadServicePath.clear();
  s_versionFileDownLoadPath.clear();
  s_ManifestFileDownLoadPath.clear();
  s_resourcesFileDownLoadPath.clear();
  s_UpdateCallBack = {};
  s_versionFileCache.clear();
  s_versionByteCache.clear();
  s_ManifestCache.reset();
  s_ManifestByteCache.clear();
  s_downLoadList.clear();
  s_freeMemory = {};
  s_running = false;
  // Replacing the record also lets go of its LoadState. The next report creates a new one, so
  // receivers that kept the old state see no further changes.
  HotUpdateStatusInfo::s_info = {};
}

}  // namespace res
