#pragma once
// PathUtils: cutting paths into pieces and listing folders. Every path uses "/" as separator.
//
// An extension is the text from the last "." of the file name on (".json"); a name ending in "." has none.
// Extensions are compared exactly, letter case included, so ".json" does not take "x.JSON".
// Folder listings are sorted by name within each folder, so they come out the same on every machine;
// folders reached through a symbolic link are not descended into (a link loop cannot recurse for ever).

#include <boost/describe/enum.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core {

enum class SpecialPathType { Resources = 0, Persistent = 1, StreamingAssets = 2 };
BOOST_DESCRIBE_ENUM(SpecialPathType, Resources, Persistent, StreamingAssets)

class PathUtils {
 public:
  static std::string RemoveExtension(std::string_view path);
  // The file name part: the text after the last "/" (or "\").
  static std::string GetFileName(std::string_view path);

  // The files of the folder, with "\" turned into "/". With isIncludeChildFolder the files of every subfolder
  // at any depth come first, each subfolder's list before the folder's own files. With no endings every file
  // is taken. A missing folder logs "不存在目录：" + path and gives an empty list.
  static std::vector<std::string> GetDirectoryFilePath(std::string_view path, std::span<const std::string> endsWith,
                                                       bool isIncludeChildFolder);
  static std::vector<std::string> GetDirectoryFileNames(std::string_view path, std::span<const std::string> endsWith,
                                                        bool isNeedExtension, bool isIncludeChildFolder);
  // The subfolders (each followed by its own subfolders when isIncludeChildFolder).
  static std::vector<std::string> GetDirectorys(std::string_view path, bool isIncludeChildFolder);
  // The paths whose extension is none of the given ones, in their order.
  static std::vector<std::string> RemovePathWithEnds(std::span<const std::string> paths,
                                                     std::span<const std::string> endsWith);

  // The path cut at "/" and joined with the platform's separator, empty pieces skipped; a leading "/" (the
  // root of an absolute path) is kept. A path without separators comes back as it is.
  static std::string CreatePlatformPath(std::string_view path);

  // The part before or after the folder `cutFolderName` (a whole piece of the path), with or without that
  // folder; the part before ends without "/". A path without that folder comes back with "\" turned into "/".
  static std::string CutPath(std::string_view fullPath, std::string_view cutFolderName, bool returnLatterPart,
                             bool includeCutFolderName);

  static std::string GetSpecialPath(std::string_view assetPath, SpecialPathType type);

  // The extension with its dot, or "" (shared with FileTool).
  static std::string GetExtension(std::string_view path);
};

}  // namespace core
