/*
 * Lists one folder level into three sorted vectors, and replaces a file by way of a temporary one;
 * the two functions share no state.
 */
#include "core/io/folder_listing.h"

#include "core/io/file_write.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace core {
namespace fs = std::filesystem;

// Entries are appended and out is not cleared first, so callers pass a fresh listing.
bool ListFolder(const fs::path& folder, FolderListing& out) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return false;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::directory_entry& entry = *it;
    std::error_code kind;
    std::string full = (folder / entry.path().filename()).generic_string();
    std::replace(full.begin(), full.end(), '\\', '/');
    // is_directory follows links, so a link to a folder gets here too and is_symlink splits it
    // off; a broken link counts as a file.
    if (entry.is_directory(kind))
      (entry.is_symlink(kind) ? out.folder_links : out.folders).push_back(std::move(full));
    else
      out.files.push_back(std::move(full));
  }
  std::sort(out.files.begin(), out.files.end());
  std::sort(out.folders.begin(), out.folders.end());
  std::sort(out.folder_links.begin(), out.folder_links.end());
  return true;
}

bool CopyFileReplacing(const fs::path& from, const fs::path& to, std::string* error) {
  TemporaryFileName tempName(to);
  const fs::path& temp = tempName.Path();
  std::error_code ec;
  fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(temp, to, ec);
  if (ec) {
    if (error) *error = ec.message();
    // A separate code, because the reason for the failure is already taken from ec.
    std::error_code ignored;
    fs::remove(temp, ignored);
    return false;
  }
  return true;
}

}  // namespace core
