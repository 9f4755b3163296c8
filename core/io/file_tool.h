#pragma once
// FileTool: creating, deleting and copying folders, file-name pieces and text encodings.
//
// Failures: CreatPath, CreatFilePath, ChangeFileName, DeleteDirectory, CopyDirectory and the encoding helpers
// throw to the caller (std::filesystem::filesystem_error, engine::Exception); SafeDeleteDirectory and
// SafeCopyDirectory try every step and skip the ones that fail.
//
// Folder walks never follow a symbolic link to a folder: deleting removes the link itself, not what it
// points at, and copying leaves such links out. Files that a copy replaces are replaced atomically.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// The text encodings the tools tell apart. Default is the platform's own, which is UTF-8 here; it is kept
// apart from UTF8 because the UTF8 encoding writes a byte-order mark and Default does not.
enum class TextEncoding { UTF8, Unicode, BigEndianUnicode, Default };

using FileExecuteHandle = std::function<void(const std::string& path)>;

class FileTool {
 public:
  // Creates the folder that will hold the file (with missing parents).
  static void CreatFilePath(std::string_view filepath);
  static void CreatPath(std::string_view path);

  // Empties the folder (subfolders first, then files); a step that fails is skipped. The folder stays.
  static void SafeDeleteDirectory(std::string_view path);
  // The same, but the first failure throws. The folder stays.
  static void DeleteDirectory(std::string_view path);

  static std::string RemoveExpandName(std::string_view name);
  static std::string GetExpandName(std::string_view name);
  static std::string GetFileNameByPath(std::string_view path);
  static std::string GetFileNameBySring(std::string_view path);  // the last piece after "/"
  static std::string GetUpperPath(std::string_view path);        // before the last "/", or ""

  static bool IsFileExist(std::string_view path);
  static bool IsDirExist(std::string_view path);

  // Moves the file to `newName` (a path) when it exists.
  static void ChangeFileName(std::string_view path, std::string_view newName);

  // Creates the destination and copies every file (overwriting) and subfolder into it. Copying a folder into
  // itself or below itself would never end: it throws engine::Exception instead.
  static void CopyDirectory(std::string_view sourcePath, std::string_view destinationPath);
  static void SafeCopyDirectory(std::string_view sourcePath, std::string_view destinationPath);

  // By the first bytes: EF BB BF is UTF8, FF FE Unicode, FE FF BigEndianUnicode; otherwise UTF8 when the bytes
  // are well-formed UTF-8, else Default. A file that ends inside a UTF-8 sequence counts as not UTF-8.
  // An unreadable file throws.
  static TextEncoding GetEncodingType(std::string_view FILE_NAME);
  static TextEncoding GetEncodingType(std::span<const std::uint8_t> bytes);
  // Whether the bytes are UTF-8 sequences; throws engine::Exception "非预期的byte格式" when the bytes end
  // inside a sequence.
  static bool IsUTF8Bytes(std::span<const std::uint8_t> data);

  // Reads the source in its detected encoding and writes the destination in `targetEncoding` (replacing it
  // atomically). Throws when the source cannot be read or the destination cannot be written.
  static void ConvertFileEncoding(std::string_view sourceFile, std::string_view destFile,
                                  TextEncoding targetEncoding);
  // Text <-> bytes of an encoding. Decoding drops a leading byte-order mark and turns malformed UTF-16 into
  // U+FFFD; encoding in UTF8, Unicode or BigEndianUnicode writes the byte-order mark.
  static std::string Decode(std::span<const std::uint8_t> bytes, TextEncoding encoding);
  static std::vector<std::uint8_t> Encode(std::string_view text, TextEncoding encoding);

  // Calls `handle` with every file below the folder, at any depth (the folder's own files first), whose name
  // ends with "." + expandName; every file when expandName is empty.
  static void RecursionFileExecute(std::string_view path, std::string_view expandName, const FileExecuteHandle& handle);
  // Every file path below the folder (its own files first, then each subfolder) that ExpandFilter accepts.
  static std::vector<std::string> GetAllFileNamesByPath(std::string_view path, std::span<const std::string> expandNames);
  // Whether the name ends with "." + one of the extensions.
  static bool ExpandFilter(std::string_view name, std::span<const std::string> expandNames);
};

}  // namespace core
