#pragma once
// HotUpdateManager: brings a newer set of asset bundles from a download server into the download folder, without
// a new installation.
//
// One run (StartHotUpdate) is a chain of frame-stepped routines on the entry object's component:
//   1. the server's version file, <base>version (a bundle with the text "Version"), against the local one:
//      a higher "LargeVersion" needs a new installation, a lower one or an equal "SmallVerson" needs nothing;
//   2. the server's bundle manifest, <base>StreamingAssets; every bundle whose hash differs from the local
//      manifest's is listed;
//   3. each listed bundle, <base><name>, unless it is already stored with that hash;
//   4. the switch: the downloaded bundles, "Version" and "StreamingAssets" move into the download folder, the
//      record "HotUpdateRecord" gets each bundle's hash and "UseHotUpdate", the manifests are read again and the
//      asset cache lets go of its bundle files.
// with <base> = URL + "/Android/" + application version + "/". Every step reports to the caller's callback
// (HotUpdateStatusInfo): statuses 6, 7 and 8 with the run's progress (version file 0 to 0.1, manifest 0.1 to
// 0.2, bundles 0.2 to 1), then exactly one of 0 to 5, which ends the run. Nothing is retried.
//
// What comes from the server is checked before it is kept: a bundle whose bytes do not hash to the manifest's
// value, that is not a bundle, or whose name is not a plain file name ends the run with UpdateFail; a version
// file that does not download, open or parse ends it with VersionFileDownLoadFail, a manifest likewise with
// Md5FileDownLoadFail. A file that cannot be written is a failed update too. Downloads wait in a staging folder
// (hot_update_store.h) until the whole set is in, so after any failure the game keeps loading the complete set
// it had. A local version file that cannot be read (missing, no JSON, no numbers) also ends the run with
// VersionFileDownLoadFail, before anything is downloaded: without it nothing can be compared.
//
// Main thread only. One run at a time: a start while a run is going is refused (logged).

#include <cstddef>
#include <boost/describe/enum.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_bundle.h"
#include "engine/base/multicast.h"
#include "engine/scene/routine.h"
#include "resources/assets_data.h"
#include "resources/hot_update_version.h"

namespace res {

enum class HotUpdateStatusEnum : std::int32_t {
  NoUpdate = 0,
  NeedUpdateApplication = 1,
  VersionFileDownLoadFail = 2,
  Md5FileDownLoadFail = 3,
  UpdateFail = 4,
  UpdateSuccess = 5,
  DownLoadingVersionFile = 6,
  DownLoadingManifestFile = 7,
  Updating = 8,
};
BOOST_DESCRIBE_ENUM(HotUpdateStatusEnum, NoUpdate, NeedUpdateApplication, VersionFileDownLoadFail,
                    Md5FileDownLoadFail, UpdateFail, UpdateSuccess, DownLoadingVersionFile, DownLoadingManifestFile,
                    Updating)

// One report. Every report copies the one shared record and shares its LoadState, so a receiver that keeps the
// state sees later values.
struct HotUpdateStatusInfo {
  HotUpdateStatusEnum m_status = HotUpdateStatusEnum::NoUpdate;
  std::shared_ptr<LoadState> m_loadState;
  bool isFailed = false;

  static HotUpdateStatusInfo s_info;
  // Updates s_info (done when progress is exactly 1; failed for statuses 2, 3 and 4) and returns a copy.
  static HotUpdateStatusInfo GetUpdateInfo(HotUpdateStatusEnum status, float progress);
};

using HotUpdateCallBack = engine::Multicast<const HotUpdateStatusInfo&>;

struct DownLoadData {
  std::string name;
  engine::Hash128 md5;
};

// Bounds of the downloads of a run: each download that takes longer, or brings more bytes, fails the run as a
// failed download does. Bundles are written to the staging folder as they arrive, never held in memory.
struct HotUpdateSettings {
  double smallFileTimeoutSeconds = 60;               // the version file and the bundle manifest
  std::size_t maxSmallFileBytes = 16u << 20;
  double bundleTimeoutSeconds = 900;                  // each bundle
  std::size_t maxBundleBytes = std::size_t{1} << 30;
};

class HotUpdateManager {
 public:
  static inline HotUpdateSettings s_settings;
  static constexpr std::string_view c_HotUpdateRecordName = "HotUpdateRecord";
  static constexpr std::string_view c_HotUpdateConfigName = "HotUpdateConfig";
  static constexpr std::string_view c_useHotUpdateRecordKey = "UseHotUpdate";
  static constexpr std::string_view c_versionFileName = HotUpdateVersionFile::c_versionFileName;
  static constexpr std::string_view c_largeVersionKey = HotUpdateVersionFile::c_largeVersionKey;
  static constexpr std::string_view c_smallVersonKey = HotUpdateVersionFile::c_smallVersonKey;
  static constexpr std::string_view c_downLoadPathKey = "DownLoadPath";
  static constexpr std::string_view c_UseTestDownLoadPathKey = "UseTestDownLoadPath";
  static constexpr std::string_view c_testDownLoadPathKey = "TestDownLoadPath";

  // The local version file, parsed; empty while it has not been read or could not be.
  static inline std::optional<VersionConfig> s_versionConfig;
  static inline std::string downLoadServicePath;
  static inline std::string s_versionFileDownLoadPath;
  static inline std::string s_ManifestFileDownLoadPath;
  static inline std::string s_resourcesFileDownLoadPath;
  static inline HotUpdateCallBack s_UpdateCallBack;
  static inline std::string s_versionFileCache;
  static inline std::string s_versionByteCache;
  static inline std::shared_ptr<engine::AssetBundleManifest> s_ManifestCache;
  static inline std::string s_ManifestByteCache;
  static inline std::vector<DownLoadData> s_downLoadList;

  // Starts a run against the server at `hotUpdateURL`; returns at once, results arrive through the callback.
  static void StartHotUpdate(std::string hotUpdateURL, HotUpdateCallBack CallBack);
  static bool IsRunning() { return s_running; }
  // Reads the local version and builds the three download paths.
  static void Init();

  // "large.small" of the local version file (read on first use); "0.0", logged, while it cannot be read.
  static std::string GetHotUpdateVersion();
  // The local version text: the packaged text "Version", or in bundle mode the text of the version bundle in the
  // download folder (once an update is in use) or in the package. Empty with `error` when it cannot be read.
  static std::optional<std::string> ReadVersionContent(std::string* error = nullptr);
  // The download folder's version text; empty when there is none.
  static std::optional<std::string> ReadLocalVersionContent(std::string* error = nullptr);
  // Reconciles the package's version with the download folder's: a package as new as the update or newer drops
  // the update (record emptied, manifest read again). False when either version file is missing or unreadable.
  static bool CheckLocalVersion();
  // The numbers of the version bundle at `path`; false (with `error`) when it cannot be read.
  static bool GetVersion(const std::string& path, int& bigVersion, int& smallVersion, std::string* error = nullptr);

  // Lists in s_downLoadList every server bundle, in server order, whose hash differs from the local one (a
  // bundle the local manifest lacks, or no local manifest at all, differs).
  static void CheckBundleList(const engine::AssetBundleManifest& server, const engine::AssetBundleManifest* local);
  static float GetHotUpdateProgress(bool isDownLoadVersion, bool isDownLoadMd5, float progress);
  static float GetDownLoadFileProgress(int index);
  // One report to the callback, guarded.
  static void UpdateDateCallBack(HotUpdateStatusEnum status, float progress);
  static std::string_view platform() { return "Android"; }

  // Called when a local update is dropped for a newer package (CheckLocalVersion): the memory manager's clean-up.
  static inline std::function<void()> s_freeMemory;

  // Back to a fresh process. For tests.
  static void ResetForTests();

 private:
  static engine::Routine HotUpdateProgress();
  static engine::Routine CheckVersion();
  static engine::Routine DownLoadFile();
  static engine::Routine StartDownLoad();
  // The switch to the staged set; false when it did not happen (everything is then as before).
  static bool SwitchOver(const std::vector<std::string>& staged, std::string* error);

  static inline bool s_running = false;
};

}  // namespace res
