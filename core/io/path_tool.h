#pragma once
// PathTool: the one way the framework names its storage places. Every path uses "/" as separator.
//
//   location     base path                                 what it holds
//   Resource     <streaming assets>/                       read-only packaged files
//   Streaming    <streaming assets>/                       (the same folder)
//   Persistent   <persistent data>/                        writable per-application files (records, bundles)
//   Catch        <temporary cache>/                        disposable files
//
// On a device the packaged files sit inside the installed package ("<data path>!assets/"); the desktop has no
// package, so both packaged locations address the engine's streaming-assets folder.
//
// The builders join texts as they are given. A caller that builds a path from a name read from outside
// (a download, a remote request) checks it with IsContainedRelativePath first.

#include <boost/describe/enum.hpp>
#include <string>
#include <string_view>

namespace core {

enum class ResLoadLocation { Resource = 0, Streaming = 1, Persistent = 2, Catch = 3 };
BOOST_DESCRIBE_ENUM(ResLoadLocation, Resource, Streaming, Persistent, Catch)

class PathTool {
 public:
  // The base path of a location, ending with "/". Another value logs "Type Error !" + the value and gives "".
  static std::string GetPath(ResLoadLocation loadType);
  // The download folder of asset bundles: <persistent data>/Resources/.
  static std::string GetAssetsBundlePersistentPath();
  static std::string GetAbsolutePath(ResLoadLocation loadType, std::string_view relativelyPath);
  // path + "/" + fileName + "." + expandName.
  static std::string GetRelativelyPath(std::string_view path, std::string_view fileName, std::string_view expandName);
  // FullPath below DirectoryPath: both with "\" turned into "/", then the directory text taken out of the full
  // path once (its first occurrence), so a folder name that recurs deeper down stays.
  static std::string GetDirectoryRelativePath(std::string_view DirectoryPath, std::string_view FullPath);

  // Whether a relative name stays inside the folder it is joined to: not empty, not absolute, no "..", "\"
  // or NUL. For names that come from outside.
  static bool IsContainedRelativePath(std::string_view name);
};

}  // namespace core
