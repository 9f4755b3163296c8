#pragma once
// FileUtils: whole-file reads and writes.
//
// Readers give empty text or an absent result for a missing file, with the information line
// "path dont exists ! : " + path; a file that exists but cannot be read is logged as an error.
// Writers replace a file atomically (a temporary file in the same folder, renamed into place), so a crash or a
// full disk leaves the old file or the new one, never a truncated mix; a failed write logs
// "File written fail: " + path + "  ---:" + the reason and answers false.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/routine.h"

namespace core {

class FileUtils {
 public:
  // The whole file as UTF-8 text (a leading byte-order mark dropped).
  static std::string LoadTextFileByPath(std::string_view path);
  static std::optional<std::vector<std::uint8_t>> LoadByteFileByPath(std::string_view path);
  // The lines of the file, without their line ends ("\r\n", "\n" or "\r").
  static std::optional<std::vector<std::string>> LoadTextFileLineByPath(std::string_view path);

  static bool CreateTextFile(std::string_view path, std::string_view _data);
  // Creates the file's folder (with parents) when missing and replaces the file with the bytes.
  static bool CreateFile(std::string_view path, std::span<const std::uint8_t> _data);
  static bool CreateFile(std::string_view path, std::string_view _data);

  // Deletes the file, logging "File Delete: " + path; a missing file is already deleted (true).
  static bool DeleteFile(std::string_view path);
  // Moves the file to the new path, creating its folder; nothing when the source is missing or both paths are
  // the same. Without `overwrite` an existing target is kept and the move is refused with an error line.
  static void MoveFile(std::string_view oldFilePath, std::string_view newFilePath, bool overwrite);
  // Copies every file below the old folder to the same place below the new one, creating folders; without
  // `overwrite` files that already exist there are kept. A failed copy throws.
  static void CopyDirectory(std::string_view oldDirectory, std::string_view newDirectory, bool overwrite);

  // The MD5 of the file's bytes in the short hex form; "" when the file is missing.
  static std::string GetFileMD5(std::string_view filePath);

  // A frame-stepped load of a text: an http or https URL through the engine's HTTP client (which the loop
  // polls each frame), a "file://" URL or a plain path from the disk. Calls back once with the text, or with
  // empty text when the load failed. Start it on a host: SceneBehaviourRuntime::Instance()->StartRoutine(...).
  static engine::Routine LoadTxtFileIEnumerator(std::string path, std::function<void(const std::string&)> callback);
};

}  // namespace core
