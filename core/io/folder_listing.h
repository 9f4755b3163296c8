#pragma once
// One folder's entries, for the file and path tools: files and subfolders sorted by name, so that listings
// come out alike on every machine; links to folders kept apart, because walks never descend into them.
// Internal to the tools.

#include <filesystem>
#include <string>
#include <vector>

namespace core {

struct FolderListing {
  std::vector<std::string> files;         // "<folder>/<name>", "/"-separated
  std::vector<std::string> folders;       // real subfolders
  std::vector<std::string> folder_links;  // symbolic links to folders
};

// False when the folder cannot be read (missing, not a folder, no permission).
bool ListFolder(const std::filesystem::path& folder, FolderListing& out);

// Copies one file, replacing the target through a temporary file in the target's folder renamed into place,
// so the target is never left half written. False with `error` set on failure; no temporary is left.
bool CopyFileReplacing(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error);

}  // namespace core
