#pragma once
// Two file streams that make stored bytes unreadable to a casual look (not encryption):
//  - XorEncyptStream XORs every byte read or written with its one-byte KEY (CipherSettings::scramble_key by
//    default). The same operation unscrambles, whatever the position in the file. Write changes the
//    caller's buffer in place before writing it, and Read the bytes it read.
//  - OffsetEncyptStream puts 13 bytes from a clock-seeded, non-cryptographic generator in front of every
//    block it writes, as one write. It has no read transformation: reading gives the prefixes too.

#include <cstdint>

#include "core/io/file_stream.h"

namespace core {

class XorEncyptStream : public FileStream {
 public:
  XorEncyptStream(const std::filesystem::path& path, FileMode mode);
  XorEncyptStream(const std::filesystem::path& path, FileMode mode, FileAccess access, FileShare share,
                  int bufferSize, bool useAsync);
  // With an explicit key instead of the setting's.
  XorEncyptStream(const std::filesystem::path& path, FileMode mode, std::uint8_t key);

  int Read(std::span<std::uint8_t> buffer, int offset, int count) override;
  void Write(std::span<std::uint8_t> buffer, int offset, int count) override;

  const std::uint8_t KEY;
};

class OffsetEncyptStream : public FileStream {
 public:
  static constexpr int kPrefixLength = 13;
  using FileStream::FileStream;

  void Write(std::span<std::uint8_t> buffer, int offset, int count) override;
};

}  // namespace core
