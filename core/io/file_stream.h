#pragma once
// FileStream: a plain byte stream over one open file, the base of the scrambling streams.
//
// Modes and access follow the usual file-stream model: CreateNew fails when the file exists, Create
// truncates or creates, Open fails when it is missing, OpenOrCreate, Truncate needs an existing file,
// Append opens for writing at the end. The share mode, buffer size and asynchronous flag are accepted
// for the callers' sake and have no effect here (the stream writes straight through to the file).
//
// Errors of the file system throw std::system_error naming the path; a buffer range outside the buffer
// throws std::out_of_range before anything is read or written. Not thread-safe.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace core {

enum class FileMode { CreateNew = 1, Create = 2, Open = 3, OpenOrCreate = 4, Truncate = 5, Append = 6 };
enum class FileAccess { Read = 1, Write = 2, ReadWrite = 3 };
enum class FileShare { None = 0, Read = 1, Write = 2, ReadWrite = 3, Delete = 4, Inheritable = 16 };
enum class SeekOrigin { Begin, Current, End };

class FileStream {
 public:
  // Access: ReadWrite, or Write for Append (the usual default of a path-and-mode stream).
  FileStream(const std::filesystem::path& path, FileMode mode);
  FileStream(const std::filesystem::path& path, FileMode mode, FileAccess access, FileShare share = FileShare::Read,
             int bufferSize = 4096, bool useAsync = false);
  virtual ~FileStream();
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  // Reads up to `count` bytes into buffer[offset ...]; 0 at the end of the file.
  virtual int Read(std::span<std::uint8_t> buffer, int offset, int count);
  // Writes buffer[offset ... offset + count - 1].
  virtual void Write(std::span<std::uint8_t> buffer, int offset, int count);

  std::int64_t Seek(std::int64_t offset, SeekOrigin origin);
  std::int64_t Position() const;
  std::int64_t Length() const;
  void Flush();
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::filesystem::path& Path() const { return path_; }

 protected:
  // Checks offset and count against the buffer: std::out_of_range when outside it.
  static std::span<std::uint8_t> Range(std::span<std::uint8_t> buffer, int offset, int count);
  int ReadRaw(std::span<std::uint8_t> into);
  void WriteRaw(std::span<const std::uint8_t> bytes);

 private:
  void CheckOpen() const;
  std::filesystem::path path_;
  FileAccess access_;
  int fd_ = -1;
};

}  // namespace core
