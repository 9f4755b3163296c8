/*
 * Gathers downloaded files in a staging folder, then switches the download folder over to them
 * with a way back. A download is written to the path from PartialPath and renamed by
 * StageDownloaded; IsStaged later recognises it by its hash. Apply renames the files into place,
 * noting each in moved_, and saves the record last. Undo works from those notes and the backup
 * folder, so it has an effect only until Finish drops both.
 */
#include "resources/hot_update_store.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/base/application.h"
#include "engine/base/log.h"
#include "resources/resource_io_tool.h"
#include "resources/resources_config_manager.h"

namespace res {
namespace fs = std::filesystem;

std::string HotUpdateStore::StagingFolder() { return engine::Application::PersistentDataPath() + "/HotUpdateStaging/"; }
std::string HotUpdateStore::BackupFolder() { return engine::Application::PersistentDataPath() + "/HotUpdateBackup/"; }

bool HotUpdateStore::Stage(std::string_view name, std::span<const std::uint8_t> bytes) {
  // The name is joined straight onto a folder path, so it has to pass this check before any path
  // is built from it.
  if (!ResourcesConfigManager::IsSafeBundleName(name)) {
    engine::Debug::LogError("HotUpdateStore: refused file name ->" + std::string(name) + "<-");
    return false;
  }
  return ResourceIOTool::CreateFile(StagingFolder() + std::string(name), bytes);
}

std::string HotUpdateStore::PartialPath(std::string_view name) {
  if (!ResourcesConfigManager::IsSafeBundleName(name))
    throw engine::Exception("HotUpdateStore: refused file name ->" + std::string(name) + "<-");
  std::error_code ec;
  fs::create_directories(StagingFolder(), ec);
  // The partial name differs from the staged one, so IsStaged does not look at a half-arrived
  // file: "ui" is written as ".ui.download" until StageDownloaded renames it.
  return StagingFolder() + "." + std::string(name) + ".download";
}

bool HotUpdateStore::StageDownloaded(std::string_view name, const std::string& partialPath) {
  if (!ResourcesConfigManager::IsSafeBundleName(name)) {
    engine::Debug::LogError("HotUpdateStore: refused file name ->" + std::string(name) + "<-");
    return false;
  }
  std::error_code ec;
  // A rename replaces an older staged file of that name, so the staged name changes from the old
  // bytes to the finished ones without a partly written stage.
  fs::rename(partialPath, StagingFolder() + std::string(name), ec);
  if (ec) engine::Debug::LogError("HotUpdateStore: cannot stage " + std::string(name) + ": " + ec.message());
  return !ec;
}

bool HotUpdateStore::IsStaged(std::string_view name, const engine::Hash128& hash) {
  if (!ResourcesConfigManager::IsSafeBundleName(name)) return false;
  // Hashes the bytes on disk at each call; a file that gives no hash counts as not staged.
  auto staged = engine::Hash128::ComputeFile(StagingFolder() + std::string(name));
  return staged && *staged == hash;
}

void HotUpdateStore::ClearStaging() {
  std::error_code ec;
  fs::remove_all(StagingFolder(), ec);
  if (ec) engine::Debug::LogWarning("HotUpdateStore: cannot clear " + StagingFolder() + ": " + ec.message());
}

bool HotUpdateCommit::Apply(const std::vector<std::string>& files, const HotUpdateRecord::Changes& changes,
                            std::string* error) {
  // Shared exit for every failure. Undo can run at any point because moved_ holds just the
  // completed moves and recordSaved_ tells whether the record was written.
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    Undo();
    return false;
  };
  // Must come before the first possible failure: otherwise Undo, called by fail, would act on the
  // moves of an earlier commit.
  moved_.clear();
  recordSaved_ = false;
  const std::string target = ResourcesConfigManager::DownloadFolder();
  const std::string staging = HotUpdateStore::StagingFolder();
  const std::string backup = HotUpdateStore::BackupFolder();
  std::error_code ec;
  fs::remove_all(backup, ec);  // what an interrupted earlier switch left
  fs::create_directories(backup, ec);
  if (ec) return fail("cannot make " + backup + ": " + ec.message());
  fs::create_directories(target, ec);
  if (ec) return fail("cannot make " + target + ": " + ec.message());

  for (const auto& name : files) {
    if (!ResourcesConfigManager::IsSafeBundleName(name)) return fail("refused file name ->" + name + "<-");
    Moved move{name, fs::exists(target + name, ec)};
    // With files a and b, where only a has an old version: old a goes to backup, staged a moves
    // in, and {a, true} is noted. If b then cannot be moved, Undo sends the new a back to staging
    // and returns the old one from backup.
    if (move.replacedOld) {
      fs::rename(target + name, backup + name, ec);
      if (ec) return fail("cannot move aside " + target + name + ": " + ec.message());
    }
    fs::rename(staging + name, target + name, ec);
    if (ec) {
      // Only the old file has moved: put it straight back, then undo the earlier ones.
      if (move.replacedOld) fs::rename(backup + name, target + name, ec);
      return fail("cannot move " + staging + name + " into " + target + ": " + ec.message());
    }
    // Noted only once the new file is in place, so Undo never meets a half-finished pair of
    // renames.
    moved_.push_back(std::move(move));
  }

  // Read before Save overwrites them. A key the record lacks is remembered as "null" or false, so
  // Undo writes that value instead of removing the key.
  previous_ = {};
  for (const auto& [key, value] : changes.strings)
    previous_.strings.emplace_back(key, HotUpdateRecord::GetString(key, "null"));
  for (const auto& [key, value] : changes.bools)
    previous_.bools.emplace_back(key, HotUpdateRecord::GetBool(key, false));
  try {
    // Saved after the moves because lookups follow the record at once: a key written earlier would
    // name a file that is not yet in the download folder.
    HotUpdateRecord::Save(changes);
  } catch (const std::exception& e) {
    return fail("record not saved: " + engine::ExceptionText(e));
  }
  recordSaved_ = true;
  return true;
}

void HotUpdateCommit::Undo() {
  // The record goes back before the files, the reverse of Apply, so it stops naming the new set
  // before that set is moved away.
  if (recordSaved_) {
    try {
      HotUpdateRecord::Save(previous_);
    } catch (const std::exception& e) {
      engine::Debug::LogError("HotUpdateCommit: record not restored: " + engine::ExceptionText(e));
    }
    recordSaved_ = false;
  }
  const std::string target = ResourcesConfigManager::DownloadFolder();
  const std::string staging = HotUpdateStore::StagingFolder();
  const std::string backup = HotUpdateStore::BackupFolder();
  std::error_code ec;
  // ClearStaging may have removed the folder since Apply, and the renames below need it to exist.
  fs::create_directories(staging, ec);
  // Newest move first. The new file has to leave the target before the old one returns to the same
  // path, or the rename would overwrite it. An error is logged and the loop goes on, so one stuck
  // file does not keep the others from being restored.
  for (auto it = moved_.rbegin(); it != moved_.rend(); ++it) {
    fs::rename(target + it->name, staging + it->name, ec);
    if (ec) engine::Debug::LogError("HotUpdateCommit: cannot take back " + target + it->name + ": " + ec.message());
    if (it->replacedOld) {
      fs::rename(backup + it->name, target + it->name, ec);
      if (ec) engine::Debug::LogError("HotUpdateCommit: cannot restore " + target + it->name + ": " + ec.message());
    }
  }
  moved_.clear();
}

void HotUpdateCommit::Finish() {
  // With the moves and the flag forgotten, a later Undo changes neither files nor record.
  moved_.clear();
  recordSaved_ = false;
  std::error_code ec;
  fs::remove_all(HotUpdateStore::BackupFolder(), ec);
}

}  // namespace res
