#include "engine/base/player_prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/base/application.h"
#include "engine/base/log.h"
#include "engine/base/player_prefs_file.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Lines to log once the store's lock is released: a log handler may read the preferences.
struct Pending {
  std::vector<std::string> errors;
  std::vector<std::string> warnings;

  void Flush() {
    for (const auto& e : errors) Debug::LogError(e);
    for (const auto& w : warnings) Debug::LogWarning(w);
  }
};

struct Store {
  std::mutex lock;  // guards every field below
  bool loaded = false;
  std::string path;  // the file the values were loaded from
  PrefMap values;
  bool dirty = false;
  // Set when the file on disk could not be read and could not be kept aside either: writing over it
  // would destroy data we never saw, so Save refuses until a Reload finds it readable or gone.
  bool keep_off_file = false;
};

Store& TheStore() {
  static Store store;
  return store;
}

std::string ErrnoText() { return std::strerror(errno); }

// Writes `text` to `path` through a temporary file in the same folder and a rename.
bool WriteAtomically(const std::string& path, const std::string& text, std::string& error) {
  static std::atomic<unsigned> counter{0};
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  if (ec) {
    error = "cannot create folder " + fs::path(path).parent_path().string() + ": " + ec.message();
    return false;
  }
  const std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot create " + temp + ": " + ErrnoText();
    return false;
  }
  size_t written = 0;
  bool ok = true;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    written += static_cast<size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (!ok) error = "cannot write " + temp + ": " + ErrnoText();
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = "cannot write " + temp + ": " + ErrnoText();
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = "cannot replace " + path + ": " + ErrnoText();
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable; a failure here loses nothing already on disk.
  const int dir = ::open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& out, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = ErrnoText();
    return false;
  }
  char buf[16384];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = ErrnoText();  // a folder in the file's place ends here too (EISDIR)
      ok = false;
      break;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return ok;
}

// The first free "<path>.corrupt-<n>".
std::string CorruptName(const std::string& path) {
  for (int n = 1;; ++n) {
    std::string candidate = path + ".corrupt-" + std::to_string(n);
    std::error_code ec;
    if (!fs::exists(candidate, ec) && !ec) return candidate;
    if (ec || n >= 10000) return {};
  }
}

// Keeps an unreadable file where a later Save cannot touch it. Moving it lets the store start fresh;
// copying it keeps the original in place for a file whose readable entries we still use.
bool KeepAside(Store& s, bool move, Pending& log) {
  const std::string aside = CorruptName(s.path);
  std::error_code ec;
  if (aside.empty()) {
    ec = std::make_error_code(std::errc::file_exists);
  } else if (move) {
    fs::rename(s.path, aside, ec);
  } else {
    fs::copy_file(s.path, aside, ec);
  }
  if (ec) {
    log.errors.push_back("PlayerPrefs: cannot keep " + s.path + " aside (" + ec.message() +
                         "); it will not be overwritten");
    s.keep_off_file = true;
    return false;
  }
  log.errors.push_back("PlayerPrefs: the unreadable file was kept as " + aside);
  return true;
}

void LoadFile(Store& s, Pending& log) {
  s.values.clear();
  s.dirty = false;
  s.keep_off_file = false;
  std::error_code ec;
  const bool exists = fs::exists(s.path, ec);
  if (ec) {
    log.errors.push_back("PlayerPrefs: cannot look for " + s.path + ": " + ec.message());
    s.keep_off_file = true;
    return;
  }
  if (!exists) return;  // first start: an empty store

  std::string text;
  std::string error;
  if (!ReadWholeFile(s.path, text, error)) {
    log.errors.push_back("PlayerPrefs: cannot read " + s.path + ": " + error);
    s.keep_off_file = true;
    return;
  }
  PrefParseResult parsed = ParsePlayerPrefs(text);
  if (!parsed.error.empty()) {
    log.errors.push_back("PlayerPrefs: " + s.path + " is corrupt: " + parsed.error + "; starting empty");
    KeepAside(s, /*move=*/true, log);
    return;
  }
  s.values = std::move(parsed.values);
  if (!parsed.skipped.empty()) {
    std::string keys;
    for (const auto& k : parsed.skipped) keys += (keys.empty() ? "\"" : ", \"") + k + "\"";
    log.errors.push_back("PlayerPrefs: " + s.path + " has unreadable entries, left out: " + keys);
    KeepAside(s, /*move=*/false, log);
  }
}

// Brings the in-memory copy in line with the file at `path` (the data root may have moved).
void EnsureLoaded(Store& s, const std::string& path, Pending& log) {
  if (s.loaded && s.path == path) return;
  if (s.loaded && s.dirty && !s.keep_off_file) {
    // Unsaved values belong to the old file; write them there rather than drop them.
    std::string error;
    if (!WriteAtomically(s.path, SerializePlayerPrefs(s.values), error)) {
      log.errors.push_back("PlayerPrefs: unsaved values lost when the data root moved: " + error);
    }
  }
  s.loaded = true;
  s.path = path;
  LoadFile(s, log);
}

// Runs `fn(store)` with the store loaded and locked; logs afterwards.
template <typename Fn>
auto WithStore(Fn&& fn) {
  const std::string path = PlayerPrefs::FilePath();
  Pending log;
  auto& s = TheStore();
  struct FlushAtEnd {
    Pending& log;
    ~FlushAtEnd() { log.Flush(); }
  } flush{log};
  std::lock_guard guard(s.lock);
  EnsureLoaded(s, path, log);
  return fn(s, log);
}

template <typename T>
T GetAs(std::string_view key, T fallback) {
  return WithStore([&](Store& s, Pending&) {
    auto it = s.values.find(key);
    if (it == s.values.end()) return fallback;
    const T* value = std::get_if<T>(&it->second);
    return value != nullptr ? *value : fallback;
  });
}

void Put(std::string_view key, PrefValue value) {
  WithStore([&](Store& s, Pending&) {
    // Writing back the value already held changes nothing on disk: the store stays clean, so a launch that
    // only re-sets its keys saves (and syncs) no file.
    auto it = s.values.find(key);
    if (it != s.values.end() && it->second == value) return;
    s.values.insert_or_assign(std::string(key), std::move(value));
    s.dirty = true;
  });
}

}  // namespace

bool PlayerPrefs::HasKey(std::string_view key) {
  return WithStore([&](Store& s, Pending&) { return s.values.find(key) != s.values.end(); });
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view fallback) {
  return GetAs<std::string>(key, std::string(fallback));
}

int PlayerPrefs::GetInt(std::string_view key, int fallback) { return GetAs<int>(key, fallback); }
float PlayerPrefs::GetFloat(std::string_view key, float fallback) { return GetAs<float>(key, fallback); }

void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }
void PlayerPrefs::SetInt(std::string_view key, int value) { Put(key, value); }
void PlayerPrefs::SetFloat(std::string_view key, float value) { Put(key, value); }

void PlayerPrefs::DeleteKey(std::string_view key) {
  WithStore([&](Store& s, Pending&) {
    auto it = s.values.find(key);
    if (it == s.values.end()) return;
    s.values.erase(it);
    s.dirty = true;
  });
}

void PlayerPrefs::DeleteAll() {
  WithStore([&](Store& s, Pending&) {
    s.values.clear();
    // Dirty even when already empty in memory: the file may still hold keys that must go.
    s.dirty = true;
  });
}

bool PlayerPrefs::Save() {
  return WithStore([&](Store& s, Pending& log) {
    if (!s.dirty) return true;
    if (s.keep_off_file) {
      log.errors.push_back("PlayerPrefs: not saved: " + s.path + " could not be read and is kept as it is");
      return false;
    }
    std::string error;
    if (!WriteAtomically(s.path, SerializePlayerPrefs(s.values), error)) {
      log.errors.push_back("PlayerPrefs: save failed: " + error);
      return false;
    }
    s.dirty = false;
    return true;
  });
}

void PlayerPrefs::Reload() {
  auto& s = TheStore();
  std::lock_guard guard(s.lock);
  s.loaded = false;
  s.path.clear();
  s.values.clear();
  s.dirty = false;
  s.keep_off_file = false;
}

std::string PlayerPrefs::FilePath() {
  return (fs::path(Application::PersistentDataPath()) / "PlayerPrefs.json").string();
}

}  // namespace engine
