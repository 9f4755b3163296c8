#pragma once
// ResourceIOTool: whole text files and packaged text resources, for records, tables and other readers.
//
// Writes replace the file atomically (temporary file, then rename): a crash or a full disk leaves the old file
// or the new one, never a half-written mix, and the result says whether the write happened, so a caller never
// takes a failed write for a stored one. Failures are still logged, never thrown.
//
// No state: safe on any thread (two writers of one file are not coordinated; the last rename wins).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace res {

class ResourceIOTool {
 public:
  // The whole file; empty (logged) when it is missing or cannot be read.
  static std::string ReadStringByFile(const std::string& path);
  // The same, telling a missing or unreadable file (empty) from an empty one.
  static std::optional<std::string> TryReadStringByFile(const std::string& path);
  // The packaged text resource at `path` (extension cut); empty when there is none.
  static std::string ReadStringByResource(const std::string& path);
  // UTF-8 without a byte-order mark. False (logged) when the file was not written.
  static bool WriteStringByFile(const std::string& path, std::string_view content);
  // Creates the folder when missing, then replaces the file. False (logged) when it was not written.
  static bool CreateFile(const std::string& path, std::span<const std::uint8_t> byt);
};

}  // namespace res
