/*
 * Cuts path strings into pieces and lists files or folders below a starting folder. The listing
 * methods check that the folder exists, then hand over to recursive collectors that read one level
 * at a time through ListFolder and append to one shared output vector. Filtering by ending and
 * removing extensions both rest on GetExtension, so they agree on what an extension is. Nothing is
 * kept between calls.
 */
#include "core/io/path_utils.h"

#include <algorithm>
#include <filesystem>

#include "core/io/folder_listing.h"
#include "engine/base/application.h"
#include "engine/base/log.h"

namespace core {
namespace fs = std::filesystem;
namespace {

std::string Slashed(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// Where the file name starts: after the last separator.
std::size_t NameStart(std::string_view path) {
  std::size_t sep = path.find_last_of("/\\");
  return sep == std::string_view::npos ? 0 : sep + 1;
}

// The endings must carry their dot, as GetExtension returns it: ".txt" matches "a.txt", "txt"
// matches nothing. An empty string among the endings matches files without an extension.
bool HasEnding(const std::string& path, std::span<const std::string> endsWith) {
  if (endsWith.empty()) return true;
  std::string ext = PathUtils::GetExtension(path);
  return std::find(endsWith.begin(), endsWith.end(), ext) != endsWith.end();
}

void CollectFiles(const fs::path& folder, std::span<const std::string> endsWith, bool recurse,
                  std::vector<std::string>& out) {
  FolderListing listing;
  // A subfolder that cannot be read adds nothing, and the walk goes on with the others.
  if (!ListFolder(folder, listing)) return;
  if (recurse)
    for (const auto& sub : listing.folders) CollectFiles(sub, endsWith, true, out);
  for (auto& file : listing.files)
    if (HasEnding(file, endsWith)) out.push_back(std::move(file));
}

void CollectFolders(const fs::path& folder, bool recurse, std::vector<std::string>& out) {
  FolderListing listing;
  if (!ListFolder(folder, listing)) return;
  for (auto& sub : listing.folders) {
    // The parent goes in before its children, so a caller can create the folders in list order.
    out.push_back(sub);
    if (recurse) CollectFolders(sub, true, out);
  }
}

// Follows links, so the starting folder may itself be a link, although links below it are not
// entered. An error counts as not existing.
bool FolderExists(std::string_view path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(fs::path(std::string(path)), ec);
}

}  // namespace

std::string PathUtils::GetExtension(std::string_view path) {
  std::size_t start = NameStart(path);
  std::size_t dot = path.rfind('.');
  // A dot before the name start belongs to a folder: in "a.b/c" the dot is at 1 and the name
  // starts at 4, so the result is "". A name such as ".cfg" is all extension, and "x.tar.gz" gives
  // ".gz".
  if (dot == std::string_view::npos || dot < start || dot + 1 == path.size()) return "";
  return std::string(path.substr(dot));
}

std::string PathUtils::RemoveExtension(std::string_view path) {
  std::string ext = GetExtension(path);
  // The extension is always the tail of the path, so cutting by its length leaves dots in folder
  // names alone.
  return std::string(path.substr(0, path.size() - ext.size()));
}

std::string PathUtils::GetFileName(std::string_view path) { return Slashed(path.substr(NameStart(path))); }

std::vector<std::string> PathUtils::GetDirectoryFilePath(std::string_view path, std::span<const std::string> endsWith,
                                                         bool isIncludeChildFolder) {
  std::vector<std::string> out;
  if (!FolderExists(path)) {
    engine::Debug::LogError("不存在目录：" + std::string(path));
    return out;
  }
  CollectFiles(fs::path(Slashed(path)), endsWith, isIncludeChildFolder, out);
  return out;
}

std::vector<std::string> PathUtils::GetDirectoryFileNames(std::string_view path,
                                                          std::span<const std::string> endsWith,
                                                          bool isNeedExtension, bool isIncludeChildFolder) {
  std::vector<std::string> names = GetDirectoryFilePath(path, endsWith, isIncludeChildFolder);
  for (auto& name : names) {
    // The folder part is dropped, so files of the same name in different subfolders appear as
    // equal entries.
    name = GetFileName(name);
    if (!isNeedExtension) name = RemoveExtension(name);
  }
  return names;
}

std::vector<std::string> PathUtils::GetDirectorys(std::string_view path, bool isIncludeChildFolder) {
  std::vector<std::string> out;
  if (!FolderExists(path)) {
    engine::Debug::LogError("不存在目录：" + std::string(path));
    return out;
  }
  CollectFolders(fs::path(Slashed(path)), isIncludeChildFolder, out);
  return out;
}

std::vector<std::string> PathUtils::RemovePathWithEnds(std::span<const std::string> paths,
                                                       std::span<const std::string> endsWith) {
  std::vector<std::string> out;
  for (const auto& p : paths) {
    std::string ext = GetExtension(p);
    // With no endings given, every path is kept; an empty string among them drops the paths
    // without an extension.
    if (std::find(endsWith.begin(), endsWith.end(), ext) == endsWith.end()) out.push_back(p);
  }
  return out;
}

std::string PathUtils::CreatePlatformPath(std::string_view path) {
  // Only "/" counts as a separator here; a "\" stays inside its piece. Past this line the path is
  // not empty, so front() below is valid.
  if (path.find('/') == std::string_view::npos) return std::string(path);
  // The cast is needed where the platform's path character is wide, as on Windows.
  const char separator = static_cast<char>(fs::path::preferred_separator);
  std::string out;
  if (path.front() == '/') out += separator;
  bool first = true;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view piece = path.substr(start, end - start);
    if (!piece.empty()) {
      // The separator goes before every piece but the first, so none trails: with "/" as
      // separator, "/a//b/" becomes "/a/b".
      if (!first) out += separator;
      out += piece;
      first = false;
    }
    start = end + 1;
  }
  return out;
}

std::string PathUtils::CutPath(std::string_view fullPath, std::string_view cutFolderName, bool returnLatterPart,
                               bool includeCutFolderName) {
  std::string full = Slashed(fullPath);
  std::string folder = Slashed(cutFolderName);
  if (folder.empty()) return full;
  // The folder as a whole piece: at the start or after a "/", and followed by "/" or the end.
  std::size_t at = std::string::npos;
  // Goes on past hits inside longer names. For "Assets" in "Foo/AssetsOld/Assets/x" the hit at 4
  // is followed by "O" and rejected, and the one at 14 is taken. The part after is then "x", the
  // part before "Foo/AssetsOld".
  for (std::size_t from = 0; (from = full.find(folder, from)) != std::string::npos; ++from) {
    bool starts = from == 0 || full[from - 1] == '/';
    std::size_t after = from + folder.size();
    bool ends = after == full.size() || full[after] == '/';
    if (starts && ends) {
      at = from;
      break;
    }
  }
  if (at == std::string::npos) return full;
  std::size_t after = at + folder.size();
  if (returnLatterPart) {
    if (includeCutFolderName) return full.substr(at);
    // The +1 skips the "/" after the folder; when the folder ends the path, nothing follows and
    // the result is empty.
    return after < full.size() ? full.substr(after + 1) : std::string();
  }
  if (includeCutFolderName) return full.substr(0, after);
  // The -1 drops the "/" before the folder; at 0 there is none, and the subtraction would wrap
  // around.
  return at == 0 ? std::string() : full.substr(0, at - 1);
}

std::string PathUtils::GetSpecialPath(std::string_view assetPath, SpecialPathType type) {
  switch (type) {
    case SpecialPathType::Resources: return engine::Application::DataPath() + "/Resources/" + std::string(assetPath);
    case SpecialPathType::Persistent: return engine::Application::PersistentDataPath() + "/" + std::string(assetPath);
    case SpecialPathType::StreamingAssets:
      return engine::Application::StreamingAssetsPath() + "/" + std::string(assetPath);
  }
  // A value outside the enumeration gives the asset path unchanged.
  return std::string(assetPath);
}

}  // namespace core
