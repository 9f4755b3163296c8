/*
 * Loads text resources by name from a folder, counts the loads of each name, and hands out the
 * source in use for the whole process. LoadText checks the name, resolves it to a ".txt" file
 * below "Resources", reads it, and only then raises the count that ReleaseText lowers. TextSource
 * returns the installed source if there is one, else a folder source made on demand. The counts
 * and the process-wide choice are each guarded by their own mutex.
 */
#include "core/io/text_source.h"

#include "core/io/file_write.h"
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "engine/base/text.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace core {
namespace {

using engine::Lower;

// A resource name is a relative path of plain steps: no root, no "." or "..", no empty step, no NUL.
bool IsSafeName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) return false;
  if (name.find('\\') != std::string_view::npos) return false;
  std::size_t start = 0;
  // The <= lets the empty step after a closing "/" be seen: for "a/" the last round starts at 2,
  // the size, and the name is refused.
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    auto step = name.substr(start, end - start);
    if (step.empty() || step == "." || step == "..") return false;
    start = end + 1;
  }
  return true;
}

// Finds `relative` under `root`, each step matched exactly first and then without regard to case.
std::optional<std::filesystem::path> FindIgnoringCase(const std::filesystem::path& root,
                                                      const std::filesystem::path& relative) {
  std::error_code ec;
  auto exact = root / relative;
  if (std::filesystem::is_regular_file(exact, ec)) return exact;
  std::filesystem::path at = root;
  for (const auto& step : relative) {
    auto candidate = at / step;
    // An exact match settles the step for good; other spellings of the same folder name are not
    // tried if a later step fails.
    if (std::filesystem::exists(candidate, ec)) {
      at = candidate;
      continue;
    }
    auto want = Lower(step.string());
    bool found = false;
    // If the path so far is not a readable folder, ec is set, the loop does not run and the search
    // ends with nothing found.
    for (std::filesystem::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec)) {
      if (Lower(it->path().filename().string()) == want) {
        at = it->path();
        found = true;
        break;
      }
    }
    if (!found) return std::nullopt;
  }
  // The last step may have matched a folder, which is no resource.
  if (std::filesystem::is_regular_file(at, ec)) return at;
  return std::nullopt;
}

// Process-wide state; the functions of TextSource touch the other fields only while holding lock.
struct Seam {
  std::mutex lock;
  std::optional<std::filesystem::path> folder;  // empty: the engine's data path
  std::shared_ptr<ITextSource> installed;
  std::shared_ptr<FolderTextSource> fallback;
};

Seam& TheSeam() {
  // Built on first use, which the language makes thread-safe, so it does not depend on the order
  // of static initialisation.
  static Seam seam;
  return seam;
}

}  // namespace

// ---- FolderTextSource ----

FolderTextSource::FolderTextSource(std::filesystem::path assetsFolder) : assets_(std::move(assetsFolder)) {}

std::optional<std::filesystem::path> FolderTextSource::Resolve(std::string_view name) const {
  if (!IsSafeName(name)) return std::nullopt;
  // The ending is appended, not swapped in, so "a.b" looks for "a.b.txt".
  return FindIgnoringCase(assets_, std::filesystem::path("Resources") / (std::string(name) + ".txt"));
}

std::optional<std::string> FolderTextSource::LoadText(std::string_view name) {
  // Resolve checks the name again; the check here is what gives a refused name a warning, while a
  // missing file stays silent.
  if (!IsSafeName(name)) {
    engine::Debug::LogWarning("Refused resource name ->" + std::string(name) + "<-");
    return std::nullopt;
  }
  auto file = Resolve(name);
  if (!file) return std::nullopt;
  auto text = ReadFile(*file);
  if (!text) return std::nullopt;
  std::lock_guard guard(counts_lock_);
  // Lower-case keys match the lookup, so "UI/Main" and "ui/main" share one count. Failed loads
  // never get here.
  ++counts_[Lower(name)];
  return text;
}

void FolderTextSource::ReleaseText(std::string_view name, int count) {
  std::lock_guard guard(counts_lock_);
  auto it = counts_.find(Lower(name));
  if (it == counts_.end()) return;
  it->second -= count;
  // Dropping the entry at zero or below keeps a surplus release from being carried over: after 2
  // loads and a release of 3, the next load counts 1 again.
  if (it->second <= 0) counts_.erase(it);
}

bool FolderTextSource::Exists(std::string_view name) { return Resolve(name).has_value(); }

int FolderTextSource::ReferenceCount(std::string_view name) const {
  std::lock_guard guard(counts_lock_);
  auto it = counts_.find(Lower(name));
  return it == counts_.end() ? 0 : it->second;
}

std::optional<std::string> FolderTextSource::ReadFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  // Tests in, not text: copying an empty file sets the fail bit on text, yet must give an empty
  // string and not a missing one.
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

bool FolderTextSource::WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::string reason;
  if (WriteFileAtomically(path, bytes, &reason)) return true;
  engine::Debug::LogError("File written fail: " + path.string() + "  ---:" + reason);
  return false;
}

// ---- TextSource ----

std::shared_ptr<ITextSource> TextSource::Current() {
  auto& seam = TheSeam();
  std::lock_guard guard(seam.lock);
  if (seam.installed) return seam.installed;
  auto folder = seam.folder ? *seam.folder : std::filesystem::path(engine::Application::DataPath());
  // The fallback is kept while the folder stays the same, because its reference counts live in it;
  // a changed folder starts a new source with no counts.
  if (!seam.fallback || seam.fallback->AssetsFolder() != folder) {
    seam.fallback = std::make_shared<FolderTextSource>(folder);
  }
  return seam.fallback;
}

void TextSource::Set(std::shared_ptr<ITextSource> source) {
  auto& seam = TheSeam();
  std::lock_guard guard(seam.lock);
  // A null source uninstalls the current one, and Current goes back to the folder source. Callers
  // still holding the old pointer keep it alive.
  seam.installed = std::move(source);
}

void TextSource::SetAssetsFolder(std::optional<std::filesystem::path> folder) {
  auto& seam = TheSeam();
  std::lock_guard guard(seam.lock);
  seam.folder = std::move(folder);
  // Dropped even if the folder is the same, so the next Current starts with fresh counts.
  seam.fallback.reset();
}

std::filesystem::path TextSource::AssetsFolder() {
  auto& seam = TheSeam();
  std::lock_guard guard(seam.lock);
  return seam.folder ? *seam.folder : std::filesystem::path(engine::Application::DataPath());
}

}  // namespace core
