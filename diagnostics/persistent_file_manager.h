#pragma once
// PersistentFileManager: named developer text files in the persistent "PersistentFile" folder, one UTF-8
// file per name (name + ".txt"), which the developer menu lists and uploads.
//
// A name is a single file name: one that is empty, absolute, or reaches out of the folder ("..", a slash or
// backslash, NUL) is refused, so no caller can read or write outside the folder through it. Main thread only.

#include <string>
#include <string_view>
#include <vector>

namespace diag {

class PersistentFileManager {
 public:
  static constexpr std::string_view c_directoryName = "PersistentFile";
  static constexpr std::string_view c_expandName = "txt";

  // Whether `name` names a file of the folder.
  static bool IsValidName(std::string_view name);
  // The file's full path; throws engine::Exception for a name that is not valid.
  static std::string GetPath(std::string_view name);
  // The whole text, or "" when the file does not exist (or the name is not valid, which is logged).
  static std::string GetData(std::string_view name);
  // Writes the text, creating the folder and replacing the file atomically; false, logged, on failure.
  static bool SaveData(std::string_view name, std::string_view content);
  // The names of the stored ".txt" files, without extension, in the order the file system gives; creates
  // the folder when missing.
  static std::vector<std::string> GetFileList();
  static std::string Directory();
};

}  // namespace diag
