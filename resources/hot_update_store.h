#pragma once
// Where a hot update keeps its files until the whole set is in, and the switch of the download folder to it.
//
// Downloads go to a staging folder beside the download folder, never into it: while a run is going, or after it
// failed, the resource layer keeps loading the complete set it had (the package's, or an earlier update's). A
// later run skips a staged bundle whose bytes still have the listed hash, so a failed run's work is not lost.
//
// HotUpdateCommit makes the switch: every staged file is moved into the download folder (a file it replaces is
// moved aside first), then the record keys of the update are written in one save. Any failure puts back what
// was moved and the record as it was; Undo does the same later (when the new manifests do not read), and Finish
// drops what was kept aside. Moves are renames within one folder tree, so each is all or nothing.
//
// Main thread only.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_bundle.h"
#include "resources/hot_update_record.h"

namespace res {

class HotUpdateStore {
 public:
  // <persistent data>/HotUpdateStaging/ and <persistent data>/HotUpdateBackup/
  static std::string StagingFolder();
  static std::string BackupFolder();
  // Writes a file into the staging folder; false (logged) when it was not written. The name must be a plain
  // file name (ResourcesConfigManager::IsSafeBundleName).
  static bool Stage(std::string_view name, std::span<const std::uint8_t> bytes);
  // Where a download of `name` is written while it arrives (a hidden file in the staging folder), and the move
  // of a finished, checked download to its staged name; false (logged) when it was not moved.
  static std::string PartialPath(std::string_view name);
  static bool StageDownloaded(std::string_view name, const std::string& partialPath);
  // Whether the staging folder holds the file with bytes of that hash.
  static bool IsStaged(std::string_view name, const engine::Hash128& hash);
  static void ClearStaging();
};

class HotUpdateCommit {
 public:
  HotUpdateCommit() = default;
  HotUpdateCommit(const HotUpdateCommit&) = delete;
  HotUpdateCommit& operator=(const HotUpdateCommit&) = delete;

  // Moves the staged `files` into the download folder and saves `changes` to the record. False with `error`
  // when anything failed; everything is then back as it was.
  bool Apply(const std::vector<std::string>& files, const HotUpdateRecord::Changes& changes, std::string* error);
  // Puts back the files and record keys an applied commit replaced; the new files go back to staging.
  void Undo();
  // Keeps the applied state and removes what was kept aside.
  void Finish();

 private:
  struct Moved {
    std::string name;
    bool replacedOld = false;
  };
  std::vector<Moved> moved_;
  HotUpdateRecord::Changes previous_;
  bool recordSaved_ = false;
};

}  // namespace res
