/*
 * Replaces a file by writing a temporary one beside it, flushing it and renaming it over the
 * target. After a successful write, the first one into a folder also sweeps temporaries left there
 * by processes that no longer run. Temporary names carry the writer's process id, so the name
 * built by TemporaryFileName and the parsing in WriterOf must change together. A registry behind
 * one mutex holds the names in use and the folders already swept.
 */
#include "core/io/file_write.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

namespace core {
namespace {

namespace fs = std::filesystem;

// The temporary names this process is writing now, and the folders its writes have swept.
struct Temporaries {
  std::mutex lock;
  std::set<std::string> inUse;
  std::set<std::string> swept;
};
Temporaries& Registry() {
  static Temporaries registry;
  return registry;
}

// The writing process of ".<name>.tmp<pid>_<n>", or 0 when the file name is not of that form.
pid_t WriterOf(std::string_view file) {
  // For ".a.txt.tmp123_4" the last "_" and the ".tmp" before it enclose "123", the id returned. At
  // most ten digits keep stoll from overflowing, and the range test below keeps the cast to pid_t
  // exact.
  if (file.size() < 2 || file.front() != '.') return 0;
  auto under = file.rfind('_');
  auto tmp = file.rfind(".tmp", under);
  if (under == std::string_view::npos || tmp == std::string_view::npos || tmp == 0) return 0;
  std::string_view pid = file.substr(tmp + 4, under - tmp - 4);
  std::string_view serial = file.substr(under + 1);
  auto digits = [](std::string_view d) {
    return !d.empty() && d.size() <= 10 && d.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!digits(pid) || !digits(serial)) return 0;
  long long value = std::stoll(std::string(pid));
  return value > 0 && value <= std::numeric_limits<pid_t>::max() ? static_cast<pid_t>(value) : 0;
}

// Signal 0 sends nothing and only tests the process; EPERM means it exists but belongs to another
// user.
bool Running(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

bool Fail(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return false;
}

}  // namespace

TemporaryFileName::TemporaryFileName(const fs::path& target) {
  // The atomic counter gives threads writing the same target different names; the process id does
  // so between processes.
  static std::atomic<unsigned> counter{0};
  auto name = "." + target.filename().string() + ".tmp" + std::to_string(::getpid()) + "_" +
              std::to_string(counter.fetch_add(1));
  path_ = target.parent_path() / name;
  auto& r = Registry();
  std::lock_guard hold(r.lock);
  r.inUse.insert(path_.string());
}

// Releases the name only; renaming or deleting the file is left to WriteFileAtomically.
TemporaryFileName::~TemporaryFileName() {
  auto& r = Registry();
  std::lock_guard hold(r.lock);
  r.inUse.erase(path_.string());
}

std::size_t RemoveStaleTemporaries(const fs::path& folder) {
  auto& r = Registry();
  std::error_code ec;
  std::vector<fs::path> stale;
  const pid_t self = ::getpid();
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const pid_t writer = WriterOf(it->path().filename().string());
    if (writer == 0 || !it->is_regular_file(ec)) continue;
    // This process's own id is not enough to keep a file: an earlier process may have had the same
    // id, so `inUse` decides below.
    if (writer != self && Running(writer)) continue;
    stale.push_back(it->path());
  }
  std::size_t removed = 0;
  for (const auto& path : stale) {
    {
      std::lock_guard hold(r.lock);
      if (r.inUse.count(path.string())) continue;
    }
    if (fs::remove(path, ec)) ++removed;
  }
  return removed;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
  if (path.empty() || !path.has_filename()) return Fail(error, "no file name in the path");
  std::error_code ec;
  if (path.has_parent_path()) {
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return Fail(error, "cannot create folder " + path.parent_path().string() + ": " + ec.message());
  }
  if (std::filesystem::is_directory(path, ec)) return Fail(error, "a folder has that name");

  TemporaryFileName tempName(path);
  const fs::path& temp = tempName.Path();
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(error, std::string("cannot create temporary file: ") + std::strerror(errno));

  std::string reason;
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0 && reason.empty()) {
    // write may take fewer bytes than offered, so the loop goes on with the rest.
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      reason = std::string("write failed: ") + std::strerror(errno);
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // Flushed before the rename, so that after a crash the new name does not stand for data that had
  // not reached the disk.
  if (reason.empty() && ::fsync(fd) != 0) reason = std::string("flush failed: ") + std::strerror(errno);
  // Closes the descriptor even after a failure, but keeps the first reason.
  if (::close(fd) != 0 && reason.empty()) reason = std::string("close failed: ") + std::strerror(errno);
  if (reason.empty()) {
    std::filesystem::rename(temp, path, ec);
    if (ec) reason = "cannot replace the file: " + ec.message();
  }
  if (!reason.empty()) {
    std::filesystem::remove(temp, ec);
    return Fail(error, reason);
  }
  // Crashed writers of earlier runs: swept once per folder and process, so that writes stay one file each.
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string key = fs::absolute(folder, ec).lexically_normal().string();
  bool first;
  {
    // The lock must end with this block: RemoveStaleTemporaries takes the same non-recursive mutex
    // and would deadlock.
    auto& r = Registry();
    std::lock_guard hold(r.lock);
    first = r.swept.insert(key).second;
  }
  if (first) RemoveStaleTemporaries(folder);
  return true;
}

}  // namespace core
