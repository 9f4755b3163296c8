#include "core/io/file_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace core {
namespace {

std::filesystem::path TempPathFor(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  auto name = path.filename().string();
  name = "." + name + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1));
  return path.parent_path() / name;
}

bool Fail(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return false;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
  if (path.empty() || !path.has_filename()) return Fail(error, "no file name in the path");
  std::error_code ec;
  if (path.has_parent_path()) {
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return Fail(error, "cannot create folder " + path.parent_path().string() + ": " + ec.message());
  }
  if (std::filesystem::is_directory(path, ec)) return Fail(error, "a folder has that name");

  auto temp = TempPathFor(path);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(error, std::string("cannot create temporary file: ") + std::strerror(errno));

  std::string reason;
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0 && reason.empty()) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      reason = std::string("write failed: ") + std::strerror(errno);
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (reason.empty() && ::fsync(fd) != 0) reason = std::string("flush failed: ") + std::strerror(errno);
  if (::close(fd) != 0 && reason.empty()) reason = std::string("close failed: ") + std::strerror(errno);
  if (reason.empty()) {
    std::filesystem::rename(temp, path, ec);
    if (ec) reason = "cannot replace the file: " + ec.message();
  }
  if (!reason.empty()) {
    std::filesystem::remove(temp, ec);
    return Fail(error, reason);
  }
  return true;
}

}  // namespace core
