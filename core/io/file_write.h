#pragma once
// Whole-file writes that replace a file without ever leaving it half written.
//
// The bytes go to a temporary file in the same folder, are flushed to disk, and the temporary is renamed over
// the target: a crash or a full disk leaves the old file or the new one, never a truncated mix.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace core {

// Creates missing folders. On failure returns false and, when `error` is given, sets it to the reason;
// the target is then unchanged and no temporary file is left behind. The first write of the process into a
// folder also removes the temporary files that crashed writers left there (RemoveStaleTemporaries).
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

// The name of a temporary file for `target`, in the target's folder: ".<name>.tmp<pid>_<n>". While the object
// lives, the name counts as in use by this process, so no sweep removes it; the file itself is the caller's.
class TemporaryFileName {
 public:
  explicit TemporaryFileName(const std::filesystem::path& target);
  ~TemporaryFileName();
  TemporaryFileName(const TemporaryFileName&) = delete;
  TemporaryFileName& operator=(const TemporaryFileName&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Removes from `folder` (not its subfolders) the temporary files of atomic writes that never finished: those
// of a process that is no longer running, and this process's own that no write is using (a process with a
// recycled id). Those of other running processes stay. Gives the number of files removed.
std::size_t RemoveStaleTemporaries(const std::filesystem::path& folder);

}  // namespace core
