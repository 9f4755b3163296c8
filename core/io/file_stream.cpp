/*
 * Maps the stream model onto POSIX descriptor calls. The constructor checks the mode against the
 * access and opens the file; Read and Write check the buffer range and pass the resulting span to
 * ReadRaw and WriteRaw, which loop over partial transfers. The kernel's file offset is the only
 * position kept, so reads, writes and Seek all move the same one.
 */
#include "core/io/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace core {

namespace {

// Reports the current errno, so it must be called straight after the failed system call.
[[noreturn]] void ThrowErrno(const std::string& what, const std::filesystem::path& path) {
  throw std::system_error(errno, std::generic_category(), what + " '" + path.string() + "'");
}

int OpenFlags(FileMode mode, FileAccess access) {
  // O_CLOEXEC keeps the descriptor from leaking into programs started with exec.
  int flags = O_CLOEXEC;
  switch (access) {
    case FileAccess::Read: flags |= O_RDONLY; break;
    case FileAccess::Write: flags |= O_WRONLY; break;
    case FileAccess::ReadWrite: flags |= O_RDWR; break;
  }
  switch (mode) {
    // O_EXCL makes the existence check and the creation one atomic step.
    case FileMode::CreateNew: flags |= O_CREAT | O_EXCL; break;
    case FileMode::Create: flags |= O_CREAT | O_TRUNC; break;
    case FileMode::Open: break;
    case FileMode::OpenOrCreate: flags |= O_CREAT; break;
    case FileMode::Truncate: flags |= O_TRUNC; break;
    case FileMode::Append: flags |= O_CREAT | O_APPEND; break;
  }
  return flags;
}

}  // namespace

// Append gets Write here because the full constructor rejects Append with ReadWrite.
FileStream::FileStream(const std::filesystem::path& path, FileMode mode)
    : FileStream(path, mode, mode == FileMode::Append ? FileAccess::Write : FileAccess::ReadWrite) {}

FileStream::FileStream(const std::filesystem::path& path, FileMode mode, FileAccess access, FileShare, int, bool)
    : path_(path), access_(access) {
  // Both checks run before open, so a rejected combination neither creates nor empties a file.
  const bool writes = access != FileAccess::Read;
  const bool needsWrite = mode == FileMode::CreateNew || mode == FileMode::Create || mode == FileMode::Truncate ||
                          mode == FileMode::Append;
  if (needsWrite && !writes) throw std::invalid_argument("FileStream: this mode needs write access: " + path.string());
  if (mode == FileMode::Append && access == FileAccess::ReadWrite)
    throw std::invalid_argument("FileStream: Append opens for writing only: " + path.string());
  // The permission bits apply only when the file is created, and the process umask reduces them.
  fd_ = ::open(path.c_str(), OpenFlags(mode, access), 0644);
  if (fd_ < 0) ThrowErrno("cannot open", path);
}

FileStream::~FileStream() { Close(); }

void FileStream::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    // Makes a second Close, such as the destructor's, do nothing; the old number may already
    // belong to another open file.
    fd_ = -1;
  }
}

void FileStream::CheckOpen() const {
  if (fd_ < 0) throw std::logic_error("FileStream: the stream is closed: " + path_.string());
}

std::span<std::uint8_t> FileStream::Range(std::span<std::uint8_t> buffer, int offset, int count) {
  // Compares count with the room left instead of adding it to offset. With 10 bytes and offset 8,
  // a count of 3 exceeds the remaining 2 and throws, while offset 10 with count 0 gives an empty
  // span. Testing offset first keeps the subtraction from wrapping.
  if (offset < 0 || count < 0 || static_cast<std::size_t>(offset) > buffer.size() ||
      static_cast<std::size_t>(count) > buffer.size() - static_cast<std::size_t>(offset)) {
    throw std::out_of_range("FileStream: offset " + std::to_string(offset) + " and count " + std::to_string(count) +
                            " are outside a buffer of " + std::to_string(buffer.size()) + " bytes");
  }
  return buffer.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
}

int FileStream::ReadRaw(std::span<std::uint8_t> into) {
  CheckOpen();
  if (access_ == FileAccess::Write) throw std::logic_error("FileStream: not opened for reading: " + path_.string());
  std::size_t done = 0;
  // One read may deliver fewer bytes than asked, so the loop goes on until the span is full or the
  // file ends; a short result therefore means end of file.
  while (done < into.size()) {
    ssize_t n = ::read(fd_, into.data() + done, into.size() - done);
    if (n < 0) {
      // A signal interrupted the call before it transferred anything, so it is simply repeated.
      if (errno == EINTR) continue;
      ThrowErrno("cannot read", path_);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<int>(done);
}

void FileStream::WriteRaw(std::span<const std::uint8_t> bytes) {
  CheckOpen();
  if (access_ == FileAccess::Read) throw std::logic_error("FileStream: not opened for writing: " + path_.string());
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Bytes written by earlier rounds stay in the file when this throws.
      ThrowErrno("cannot write", path_);
    }
    done += static_cast<std::size_t>(n);
  }
}

int FileStream::Read(std::span<std::uint8_t> buffer, int offset, int count) {
  return ReadRaw(Range(buffer, offset, count));
}

void FileStream::Write(std::span<std::uint8_t> buffer, int offset, int count) { WriteRaw(Range(buffer, offset, count)); }

std::int64_t FileStream::Seek(std::int64_t offset, SeekOrigin origin) {
  CheckOpen();
  int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
  // A target before the start of the file fails and throws, while one past the end is allowed. In
  // Append mode writes still go to the end, whatever position is set here.
  off_t at = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (at < 0) ThrowErrno("cannot seek in", path_);
  return at;
}

std::int64_t FileStream::Position() const {
  CheckOpen();
  // Moving by 0 from the current position reports the offset without changing it.
  off_t at = ::lseek(fd_, 0, SEEK_CUR);
  if (at < 0) ThrowErrno("cannot tell the position in", path_);
  return at;
}

std::int64_t FileStream::Length() const {
  CheckOpen();
  struct stat st {};
  if (::fstat(fd_, &st) != 0) ThrowErrno("cannot stat", path_);
  return st.st_size;
}

void FileStream::Flush() {
  CheckOpen();
  // Writes go straight to the file; there is nothing buffered to push.
}

}  // namespace core
