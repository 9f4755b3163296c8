/*
 * Builds storage paths as plain strings and checks relative names, without touching the disk.
 * GetPath maps a location to an engine folder with a closing "/", which lets GetAbsolutePath
 * simply append the relative part. The functions keep no state, so they can be called in any
 * order.
 */
#include "core/io/path_tool.h"

#include <algorithm>

#include "engine/base/application.h"
#include "engine/base/log.h"

namespace core {
namespace {

std::string Slashed(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

}  // namespace

std::string PathTool::GetPath(ResLoadLocation loadType) {
  switch (loadType) {
    case ResLoadLocation::Resource:
    case ResLoadLocation::Streaming: return engine::Application::StreamingAssetsPath() + "/";
    case ResLoadLocation::Persistent: return engine::Application::PersistentDataPath() + "/";
    case ResLoadLocation::Catch: return engine::Application::TemporaryCachePath() + "/";
  }
  // A value outside the enumeration has no name; its number stands for it.
  engine::Debug::LogError("Type Error !" + std::to_string(static_cast<int>(loadType)));
  // With this empty base, GetAbsolutePath returns the relative path alone.
  return "";
}

std::string PathTool::GetAssetsBundlePersistentPath() {
  return engine::Application::PersistentDataPath() + "/Resources/";
}

std::string PathTool::GetAbsolutePath(ResLoadLocation loadType, std::string_view relativelyPath) {
  return GetPath(loadType) + std::string(relativelyPath);
}

std::string PathTool::GetRelativelyPath(std::string_view path, std::string_view fileName,
                                        std::string_view expandName) {
  std::string out(path);
  out += '/';
  out += fileName;
  out += '.';
  out += expandName;
  return out;
}

std::string PathTool::GetDirectoryRelativePath(std::string_view DirectoryPath, std::string_view FullPath) {
  std::string directory = Slashed(DirectoryPath);
  std::string full = Slashed(FullPath);
  if (directory.empty()) return full;
  // The separator after the directory stays unless the directory text ends with one: "C:/p" taken
  // out of "C:/p/x/y.txt" leaves "/x/y.txt", while "C:/p/" leaves "x/y.txt".
  if (auto at = full.find(directory); at != std::string::npos) full.erase(at, directory.size());
  return full;
}

bool PathTool::IsContainedRelativePath(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    // Compares whole pieces, so "a..b" passes and "a/../b" is refused. Empty pieces and "." pass
    // too, since they do not climb out of the folder.
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace core
