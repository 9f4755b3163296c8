/*
 * Keeps named text files in one persistent folder and checks each name before it becomes a path.
 * Reads and writes both build their path through GetPath, which throws on a bad name; GetData
 * tests the name first so that it can log and return an empty text, while SaveData lets the throw
 * reach its own catch. No state is kept between calls, so each one works on what the disk holds at
 * that moment.
 */
#include "diagnostics/persistent_file_manager.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/io/file_write.h"
#include "core/io/path_tool.h"
#include "engine/base/log.h"

namespace diag {
namespace fs = std::filesystem;

bool PersistentFileManager::IsValidName(std::string_view name) {
  // A contained path may still name a subfolder, as "a/b" does, so a slash is refused separately;
  // "." would name the folder itself.
  return core::PathTool::IsContainedRelativePath(name) && name.find('/') == std::string_view::npos &&
         name != ".";
}

std::string PersistentFileManager::Directory() {
  return core::PathTool::GetPath(core::ResLoadLocation::Persistent) + std::string(c_directoryName);
}

std::string PersistentFileManager::GetPath(std::string_view name) {
  if (!IsValidName(name))
    throw engine::Exception("PersistentFileManager: not a file name of the folder: ->" + std::string(name) + "<-");
  return core::PathTool::GetRelativelyPath(Directory(), name, c_expandName);
}

std::string PersistentFileManager::GetData(std::string_view name) {
  if (!IsValidName(name)) {
    engine::Debug::LogError("PersistentFileManager GetData: not a file name of the folder: ->" + std::string(name) +
                            "<-");
    return {};
  }
  std::ifstream in(GetPath(name), std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool PersistentFileManager::SaveData(std::string_view name, std::string_view content) {
  try {
    const fs::path path = GetPath(name);
    fs::create_directories(path.parent_path());
    std::string error;
    if (core::WriteFileAtomically(path, content, &error)) return true;
    engine::Debug::LogError("PersistentFileManager SaveData: " + error);
  } catch (const std::exception& e) {
    engine::Debug::LogError("PersistentFileManager SaveData: " + engine::ExceptionText(e));
  }
  return false;
}

std::vector<std::string> PersistentFileManager::GetFileList() {
  std::vector<std::string> names;
  std::error_code ec;
  const fs::path dir = Directory();
  fs::create_directories(dir, ec);
  // With ec passed in, a folder that cannot be opened gives an empty list instead of a throw.
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string path = entry.path().string();
    // "notes.txt" is listed as "notes", the form GetData takes back.
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".txt") == 0) names.push_back(entry.path().stem().string());
  }
  return names;
}

}  // namespace diag
