/*
 * Loads, writes, deletes, moves, copies and hashes whole files. The disk readers share ReadAll,
 * which logs a failure and gives an absent result; the text readers then drop a byte-order mark.
 * The writers end in the string_view form of CreateFile, which hands the bytes to
 * WriteFileAtomically and logs its reason on failure. CopyDirectory throws on a failed copy
 * instead of logging it. The coroutine fetches from HTTP or disk and passes the text to a
 * callback.
 */
#include "core/io/file_utils.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/io/file_tool.h"
#include "core/io/file_write.h"
#include "core/io/folder_listing.h"
#include "core/crypto/md5.h"
#include "engine/net/http.h"
#include "engine/base/log.h"

namespace core {
namespace fs = std::filesystem;
namespace {

fs::path PathOf(std::string_view text) { return fs::path(std::string(text)); }

// An empty path, or one that cannot be examined, counts as missing.
bool Exists(std::string_view path) {
  std::error_code ec;
  return !path.empty() && fs::exists(PathOf(path), ec);
}

// The file's bytes; empty with the reason logged when it exists but cannot be read.
std::optional<std::string> ReadAll(std::string_view path) {
  if (!Exists(path)) {
    engine::Debug::Log("path dont exists ! : " + std::string(path));
    return std::nullopt;
  }
  std::error_code ec;
  if (fs::is_directory(PathOf(path), ec)) {
    engine::Debug::LogError("File read fail: " + std::string(path) + "  ---:it is a folder");
    return std::nullopt;
  }
  std::ifstream in(PathOf(path), std::ios::binary);
  if (!in) {
    engine::Debug::LogError("File read fail: " + std::string(path) + "  ---:" + std::strerror(errno));
    return std::nullopt;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    engine::Debug::LogError("File read fail: " + std::string(path) + "  ---:read error");
    return std::nullopt;
  }
  return bytes;
}

void DropUtf8Mark(std::string& text) {
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
}

}  // namespace

std::string FileUtils::LoadTextFileByPath(std::string_view path) {
  std::optional<std::string> bytes = ReadAll(path);
  if (!bytes) return "";
  DropUtf8Mark(*bytes);
  // The move is needed because *bytes is not a plain local variable; returning it as it stands
  // would copy the whole text.
  return std::move(*bytes);
}

std::optional<std::vector<std::uint8_t>> FileUtils::LoadByteFileByPath(std::string_view path) {
  // No mark is dropped here: the caller gets the bytes as stored. An empty file gives an empty
  // vector, which differs from the absent result of a failed read.
  std::optional<std::string> bytes = ReadAll(path);
  if (!bytes) return std::nullopt;
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

std::optional<std::vector<std::string>> FileUtils::LoadTextFileLineByPath(std::string_view path) {
  std::optional<std::string> bytes = ReadAll(path);
  if (!bytes) return std::nullopt;
  DropUtf8Mark(*bytes);
  std::vector<std::string> lines;
  const std::string& text = *bytes;
  std::size_t start = 0;
  // Cuts at "\n", "\r" or the pair, which the extra ++i takes as one end. "a\r\n\nb" gives "a", ""
  // and "b"; the last piece has no line end and is added after the loop, while "a\n" gives only
  // "a".
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

bool FileUtils::CreateTextFile(std::string_view path, std::string_view _data) { return CreateFile(path, _data); }

bool FileUtils::CreateFile(std::string_view path, std::span<const std::uint8_t> _data) {
  return CreateFile(path, std::string_view(reinterpret_cast<const char*>(_data.data()), _data.size()));
}

bool FileUtils::CreateFile(std::string_view path, std::string_view _data) {
  std::string error;
  if (path.empty()) {
    error = "no path";
  } else if (WriteFileAtomically(PathOf(path), _data, &error)) {
    return true;
  }
  engine::Debug::LogError("File written fail: " + std::string(path) + "  ---:" + error);
  return false;
}

bool FileUtils::DeleteFile(std::string_view path) {
  std::error_code ec;
  // fs::remove would also delete an empty folder, so folders are refused first.
  if (fs::is_directory(PathOf(path), ec)) {
    engine::Debug::LogError("File Delete fail: " + std::string(path) + "  ---:it is a folder");
    return false;
  }
  // A missing file shows only in the return value of remove, not in `ec`, so it counts as success.
  fs::remove(PathOf(path), ec);
  if (ec) {
    engine::Debug::LogError("File Delete fail: " + std::string(path) + "  ---:" + ec.message());
    return false;
  }
  engine::Debug::Log("File Delete: " + std::string(path));
  return true;
}

void FileUtils::MoveFile(std::string_view oldFilePath, std::string_view newFilePath, bool overwrite) {
  if (!FileTool::IsFileExist(oldFilePath) || oldFilePath == newFilePath) return;
  std::error_code ec;
  // Catches two spellings of one file, such as "a" and "./a", which the text comparison misses;
  // without `overwrite` they would be logged as an existing target. A missing target gives false
  // and the move goes on.
  if (fs::equivalent(PathOf(oldFilePath), PathOf(newFilePath), ec)) return;
  if (!overwrite && Exists(newFilePath)) {
    engine::Debug::LogError("File move fail: " + std::string(newFilePath) + "  ---:the file exists");
    return;
  }
  fs::path target = PathOf(newFilePath);
  // A failure here is not tested, because the rename below then fails as well and sets `ec` anew.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // A rename replaces the target in one step; across file systems the copy goes through a temporary file.
  fs::rename(PathOf(oldFilePath), target, ec);
  if (!ec) return;
  std::string error;
  if (!CopyFileReplacing(PathOf(oldFilePath), target, &error)) {
    engine::Debug::LogError("File move fail: " + std::string(newFilePath) + "  ---:" + error);
    return;
  }
  // The source goes only after the copy has succeeded. If this removal fails, both files remain
  // and nothing is logged.
  fs::remove(PathOf(oldFilePath), ec);
}

void FileUtils::CopyDirectory(std::string_view oldDirectory, std::string_view newDirectory, bool overwrite) {
  const fs::path from = PathOf(oldDirectory), to = PathOf(newDirectory);
  std::error_code ec;
  // Every file listed first, then copied: the walk never sees what it has written, so even a copy into a
  // subfolder of the source ends.
  std::vector<std::string> files;
  FileTool::RecursionFileExecute(oldDirectory, "", [&](const std::string& file) { files.push_back(file); });
  for (const auto& file : files) {
    // Keeps the place below the source: from "src", the file "src/a/b.txt" becomes "a/b.txt" under
    // `to`. Folders are made only for files, so empty ones are not copied, unlike in
    // FileTool::CopyDirectory.
    fs::path target = to / fs::path(file).lexically_relative(from);
    if (!overwrite && fs::exists(target, ec)) continue;
    fs::create_directories(target.parent_path());
    std::string error;
    if (!CopyFileReplacing(file, target, &error))
      throw engine::Exception("Cannot copy ->" + file + "<- to ->" + target.generic_string() + "<-: " + error);
  }
}

std::string FileUtils::GetFileMD5(std::string_view filePath) {
  if (!FileTool::IsFileExist(filePath)) return "";
  return MD5Tool::GetFileMD5(PathOf(filePath));
}

// `path` and `callback` are taken by value so that they live in the coroutine's frame and outlast
// the caller's arguments across the wait. A disk load does not suspend in this body; it reads the
// file in one go.
engine::Routine FileUtils::LoadTxtFileIEnumerator(std::string path, std::function<void(const std::string&)> callback) {
  std::string text;
  if (path.rfind("http://", 0) == 0 || path.rfind("https://", 0) == 0) {
    engine::HttpRequest request = engine::Http::Get(path);
    co_await engine::WaitUntil{[&request] { return request.isDone(); }};
    if (request.error().empty()) {
      text = request.text();
    } else {
      engine::Debug::LogError("LoadTxtFile fail: " + path + "  ---:" + request.error());
    }
  } else {
    std::string file = path.rfind("file://", 0) == 0 ? path.substr(7) : path;
    text = LoadTextFileByPath(file);
  }
  if (callback) callback(text);
}

}  // namespace core
