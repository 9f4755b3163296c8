/*
 * Works on folder trees and on text encodings, through static methods that keep nothing between
 * calls. Folder work starts from ListFolder, whose result separates files, folders and links to
 * folders; recursive helpers act on it or hand the files to a callback. A `guarded` flag lets one
 * helper serve both the throwing and the skipping variant of deleting and copying. Encoding work
 * runs from GetEncodingType through Decode, which gives a std::string, to Encode, and
 * WriteFileAtomically stores the result.
 */
#include "core/io/file_tool.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/io/file_write.h"
#include "core/io/folder_listing.h"
#include "core/io/path_utils.h"
#include "engine/base/log.h"

namespace core {
namespace fs = std::filesystem;
namespace {

fs::path PathOf(std::string_view text) { return fs::path(std::string(text)); }

// Empties a folder, subfolders first. Guarded: a failing step is skipped; unguarded: it throws.
void EmptyFolder(const fs::path& folder, bool guarded) {
  FolderListing listing;
  if (!ListFolder(folder, listing)) {
    if (guarded) return;
    fs::directory_iterator probe(folder);  // throws the reason
    return;
  }
  for (const auto& sub : listing.folders) {
    if (guarded) {
      // Emptied entry by entry first because remove_all may give up at the first entry it cannot
      // delete; this way the rest of the subtree still goes.
      EmptyFolder(sub, true);
      std::error_code ec;
      fs::remove_all(sub, ec);
    } else {
      EmptyFolder(sub, false);
      fs::remove_all(sub);
    }
  }
  auto remove_one = [guarded](const std::string& entry) {
    if (guarded) {
      std::error_code ec;
      fs::remove(entry, ec);  // a link goes, what it points at stays
    } else {
      fs::remove(entry);
    }
  };
  for (const auto& link : listing.folder_links) remove_one(link);
  for (const auto& file : listing.files) remove_one(file);
}

// Whether `inner` is `outer` or lies below it, after resolving both.
bool IsSameOrInside(const fs::path& outer, const fs::path& inner) {
  // weakly_canonical resolves links in the part that exists and accepts a missing tail, so a
  // destination yet to be created can be tested. If it fails, the path is only made absolute and
  // cleaned up as text.
  std::error_code ec;
  fs::path a = fs::weakly_canonical(outer, ec);
  if (ec) a = fs::absolute(outer).lexically_normal();
  fs::path b = fs::weakly_canonical(inner, ec);
  if (ec) b = fs::absolute(inner).lexically_normal();
  // Compares whole path pieces, not characters: for outer /a/b, inner /a/b/c uses up `outer` and
  // gives true, while /a/bc stops at b against bc and gives false.
  auto [ai, bi] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  for (; ai != a.end(); ++ai)
    if (!ai->empty()) return false;  // a trailing "/" of `outer` is an empty piece
  return true;
}

// Creates `to` before listing `from`, so empty folders are copied too. Callers must first rule out
// a `to` inside `from`; otherwise the listing would find the folder just created and the recursion
// would go on into its own output.
void CopyFolder(const fs::path& from, const fs::path& to, bool guarded) {
  if (guarded) {
    std::error_code ec;
    fs::create_directories(to, ec);
  } else {
    fs::create_directories(to);
  }
  FolderListing listing;
  if (!ListFolder(from, listing)) {
    if (!guarded) fs::directory_iterator probe(from);  // throws the reason
    return;
  }
  for (const auto& file : listing.files) {
    fs::path target = to / fs::path(file).filename();
    std::string error;
    // The copy is the first operand, so it runs in both modes; `guarded` only decides whether a
    // failure ends the whole copy or is passed over.
    if (!CopyFileReplacing(file, target, &error) && !guarded)
      throw engine::Exception("Cannot copy ->" + file + "<- to ->" + target.generic_string() + "<-: " + error);
  }
  for (const auto& sub : listing.folders) CopyFolder(sub, to / fs::path(sub).filename(), guarded);
}

std::vector<std::uint8_t> ReadBytes(std::string_view path) {
  std::ifstream in(PathOf(path), std::ios::binary);
  std::error_code ec;
  // On POSIX systems a stream can open a folder without an error and then yield no bytes, which
  // would look like an empty file.
  if (!in || fs::is_directory(PathOf(path), ec)) throw engine::Exception("Cannot read ->" + std::string(path) + "<-");
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- UTF-8 and UTF-16 -----------------------------------------------------------------------------

constexpr char32_t kReplacement = 0xFFFD;

// Writes one code point as one to four bytes. U+20AC takes the three-byte branch: 0xE0|0x02,
// 0x80|0x02, 0x80|0x2C, giving E2 82 AC. The value is not checked here, so callers must pass at
// most 0x10FFFF and no surrogate.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The code points of UTF-8 text; a malformed byte gives U+FFFD and the decoding goes on after it.
std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    unsigned char b = p[i];
    // The lead byte's top bits give the length; 0 marks a byte that cannot start a sequence, such
    // as 0x80 to 0xBF. Refusing a sequence that runs past the end keeps p[i + k] below inside the
    // text.
    int len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + static_cast<std::size_t>(len) > n) {
      out += kReplacement;
      ++i;
      continue;
    }
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (p[i + k] & 0x3F);
    }
    if (!ok || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out += kReplacement;
      // Steps over one byte only, so that good text after a broken lead byte survives: E2 41 42
      // gives U+FFFD, then A and B.
      ++i;
      continue;
    }
    out += c;
    i += static_cast<std::size_t>(len);
  }
  return out;
}

// Joins a high surrogate with the low one after it: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
// = U+1F600. An unpaired surrogate becomes U+FFFD.
std::string DecodeUtf16(std::span<const std::uint8_t> bytes, bool big_endian) {
  std::string out;
  auto unit = [&](std::size_t i) -> char16_t {
    return big_endian ? static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1])
                      : static_cast<char16_t>((bytes[i + 1] << 8) | bytes[i]);
  };
  std::size_t i = 0;
  while (i + 1 < bytes.size()) {
    char16_t u = unit(i);
    i += 2;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < bytes.size()) {
        // Only a look ahead: `i` moves on when this unit completes the pair, so an ordinary
        // character after a lone high surrogate is still decoded in the next round.
        char16_t low = unit(i);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          i += 2;
          AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
          continue;
        }
      }
      AppendUtf8(out, kReplacement);
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  if (i < bytes.size()) AppendUtf8(out, kReplacement);  // an odd last byte
  return out;
}

void AppendUtf16(std::vector<std::uint8_t>& out, char16_t u, bool big_endian) {
  auto hi = static_cast<std::uint8_t>(u >> 8), lo = static_cast<std::uint8_t>(u & 0xFF);
  if (big_endian) {
    out.push_back(hi);
    out.push_back(lo);
  } else {
    out.push_back(lo);
    out.push_back(hi);
  }
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> mark) {
  return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
}

}  // namespace

void FileTool::CreatFilePath(std::string_view filepath) {
  fs::path parent = PathOf(filepath).parent_path();
  if (!parent.empty() && !fs::is_directory(parent)) fs::create_directories(parent);
}

void FileTool::CreatPath(std::string_view path) {
  if (!path.empty() && !fs::is_directory(PathOf(path))) fs::create_directories(PathOf(path));
}

void FileTool::SafeDeleteDirectory(std::string_view path) { EmptyFolder(PathOf(path), true); }

void FileTool::DeleteDirectory(std::string_view path) { EmptyFolder(PathOf(path), false); }

std::string FileTool::RemoveExpandName(std::string_view name) { return PathUtils::RemoveExtension(name); }

std::string FileTool::GetExpandName(std::string_view name) { return PathUtils::GetExtension(name); }

std::string FileTool::GetFileNameByPath(std::string_view path) { return PathUtils::GetFileName(path); }

std::string FileTool::GetFileNameBySring(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The last slash decides, even at the end: "a/b/" gives "a/b", and "/a" gives "" rather than "/".
std::string FileTool::GetUpperPath(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

bool FileTool::IsFileExist(std::string_view path) {
  // With an error code given, a path that cannot be examined answers false instead of throwing.
  // Links are followed, so a link to a regular file counts.
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(PathOf(path), ec);
}

bool FileTool::IsDirExist(std::string_view path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(PathOf(path), ec);
}

// `newName` is not taken relative to the old folder: moving "a/x.txt" to "y.txt" puts it in the
// working directory.
void FileTool::ChangeFileName(std::string_view path, std::string_view newName) {
  if (IsFileExist(path)) fs::rename(PathOf(path), PathOf(newName));
}

void FileTool::CopyDirectory(std::string_view sourcePath, std::string_view destinationPath) {
  // Tested up front because the first act of CopyFolder is to create the destination.
  if (IsSameOrInside(PathOf(sourcePath), PathOf(destinationPath)))
    throw engine::Exception("Cannot copy the folder ->" + std::string(sourcePath) + "<- into itself: ->" +
                            std::string(destinationPath) + "<-");
  CopyFolder(PathOf(sourcePath), PathOf(destinationPath), false);
}

void FileTool::SafeCopyDirectory(std::string_view sourcePath, std::string_view destinationPath) {
  if (IsSameOrInside(PathOf(sourcePath), PathOf(destinationPath))) {
    engine::Debug::LogError("Cannot copy the folder ->" + std::string(sourcePath) + "<- into itself: ->" +
                            std::string(destinationPath) + "<-");
    return;
  }
  CopyFolder(PathOf(sourcePath), PathOf(destinationPath), true);
}

// ---- encodings ----------------------------------------------------------------------------------

bool FileTool::IsUTF8Bytes(std::span<const std::uint8_t> data) {
  const std::size_t n = data.size();
  for (std::size_t i = 0; i < n;) {
    std::uint8_t b = data[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0) return false;  // a continuation byte or an impossible lead byte
    for (std::size_t k = 1; k < len; ++k) {
      // Checked byte by byte, so a wrong byte met before the end answers false and only a correct
      // but unfinished sequence throws: E2 41 is false, E2 82 alone throws.
      if (i + k >= n) throw engine::Exception("非预期的byte格式");
      if ((data[i + k] & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

TextEncoding FileTool::GetEncodingType(std::span<const std::uint8_t> bytes) {
  // Marks are tested before the content: FF FE is not well-formed UTF-8, so marked UTF-16 would
  // otherwise end up as Default. Empty input and plain ASCII come out as UTF8.
  if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) return TextEncoding::UTF8;
  if (StartsWith(bytes, {0xFF, 0xFE})) return TextEncoding::Unicode;
  if (StartsWith(bytes, {0xFE, 0xFF})) return TextEncoding::BigEndianUnicode;
  try {
    return IsUTF8Bytes(bytes) ? TextEncoding::UTF8 : TextEncoding::Default;
  } catch (const engine::Exception&) {
    return TextEncoding::Default;  // cut off inside a sequence: not UTF-8 as a whole
  }
}

TextEncoding FileTool::GetEncodingType(std::string_view FILE_NAME) {
  std::vector<std::uint8_t> bytes = ReadBytes(FILE_NAME);
  return GetEncodingType(bytes);
}

std::string FileTool::Decode(std::span<const std::uint8_t> bytes, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Unicode:
      if (StartsWith(bytes, {0xFF, 0xFE})) bytes = bytes.subspan(2);
      return DecodeUtf16(bytes, false);
    case TextEncoding::BigEndianUnicode:
      if (StartsWith(bytes, {0xFE, 0xFF})) bytes = bytes.subspan(2);
      return DecodeUtf16(bytes, true);
    case TextEncoding::UTF8:
    case TextEncoding::Default: break;
  }
  // Reached by UTF8 and Default alike; the bytes pass through unchecked, so malformed input stays
  // malformed in the result.
  if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) bytes = bytes.subspan(3);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> FileTool::Encode(std::string_view text, TextEncoding encoding) {
  std::vector<std::uint8_t> out;
  switch (encoding) {
    case TextEncoding::UTF8: out = {0xEF, 0xBB, 0xBF}; [[fallthrough]];
    case TextEncoding::Default:
      if (!text.empty()) out.insert(out.end(), text.begin(), text.end());  // (an empty range upsets GCC 12's overread check)
      return out;
    case TextEncoding::Unicode:
    case TextEncoding::BigEndianUnicode: break;
  }
  const bool big = encoding == TextEncoding::BigEndianUnicode;
  // U+FEFF in the chosen byte order gives FF FE or FE FF, the marks GetEncodingType looks for.
  // Empty text yields just these two bytes.
  AppendUtf16(out, 0xFEFF, big);
  for (char32_t c : DecodeUtf8(text)) {
    // Above 0xFFFF a code point needs two units: after subtracting 0x10000, the upper ten bits go
    // to the high surrogate and the lower ten to the low one. U+10FFFF leaves 0xFFFFF, hence DBFF
    // DFFF.
    if (c >= 0x10000) {
      c -= 0x10000;
      AppendUtf16(out, static_cast<char16_t>(0xD800 + (c >> 10)), big);
      AppendUtf16(out, static_cast<char16_t>(0xDC00 + (c & 0x3FF)), big);
    } else {
      AppendUtf16(out, static_cast<char16_t>(c), big);
    }
  }
  return out;
}

void FileTool::ConvertFileEncoding(std::string_view sourceFile, std::string_view destFile,
                                   TextEncoding targetEncoding) {
  // The source is read in full and closed before the destination is written, so both may name the
  // same file.
  std::vector<std::uint8_t> bytes = ReadBytes(sourceFile);
  std::string text = Decode(bytes, GetEncodingType(bytes));
  std::vector<std::uint8_t> out = Encode(text, targetEncoding);
  std::string error;
  if (!WriteFileAtomically(PathOf(destFile), std::string_view(reinterpret_cast<const char*>(out.data()), out.size()),
                           &error))
    throw engine::Exception("Cannot write ->" + std::string(destFile) + "<-: " + error);
}

// ---- walks ------------------------------------------------------------------------------------------

namespace {

template <class Fn>
void EachFileBelow(const fs::path& folder, Fn&& fn) {
  FolderListing listing;
  // A folder that cannot be listed is skipped without a sign to the caller, so a missing start
  // folder looks like an empty one.
  if (!ListFolder(folder, listing)) return;
  for (const auto& file : listing.files) fn(file);
  for (const auto& sub : listing.folders) EachFileBelow(sub, fn);
}

bool EndsWith(std::string_view text, std::string_view end) {
  // The size test guards the unsigned subtraction, which would wrap for a text shorter than `end`.
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

void FileTool::RecursionFileExecute(std::string_view path, std::string_view expandName,
                                    const FileExecuteHandle& handle) {
  if (!handle) return;
  // The dot is added here, so pass "txt"; ".txt" would look for "..txt". The comparison is
  // case-sensitive.
  const std::string ending = "." + std::string(expandName);
  EachFileBelow(PathOf(path), [&](const std::string& file) {
    if (expandName.empty() || EndsWith(file, ending)) handle(file);
  });
}

std::vector<std::string> FileTool::GetAllFileNamesByPath(std::string_view path,
                                                         std::span<const std::string> expandNames) {
  std::vector<std::string> out;
  EachFileBelow(PathOf(path), [&](const std::string& file) {
    // With no extensions given ExpandFilter accepts nothing and the result is empty, unlike
    // RecursionFileExecute, where an empty extension means all files.
    if (ExpandFilter(file, expandNames)) out.push_back(file);
  });
  return out;
}

bool FileTool::ExpandFilter(std::string_view name, std::span<const std::string> expandNames) {
  return std::any_of(expandNames.begin(), expandNames.end(),
                     [&](const std::string& ext) { return EndsWith(name, "." + ext); });
}

}  // namespace core
