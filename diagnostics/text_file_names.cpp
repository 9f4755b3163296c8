/*
 * Creates the folder when missing, then takes the stem of each entry whose path ends in exactly
 * ".txt", in the order the directory iterator yields them.
 */
#include "diagnostics/text_file_names.h"

#include <filesystem>

namespace diag {

std::vector<std::string> TextFileStems(const std::string& directory) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  const fs::path dir = directory;
  fs::create_directories(dir, ec);
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string path = entry.path().string();
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".txt") == 0) names.push_back(entry.path().stem().string());
  }
  return names;
}

}  // namespace diag
