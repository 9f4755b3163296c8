// Folders, files and encodings: whole-file reads and atomic writes, guarded and unguarded folder operations.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/io/file_tool.h"
#include "core/io/file_utils.h"
#include "core_fixture.h"
#include "engine/base/log.h"

namespace {

using core::FileTool;
using core::FileUtils;
using core::TextEncoding;
using testing_support::CoreFixture;
namespace fs = std::filesystem;

// Runs the file, folder and encoding operations against real files under the fixture's folder.
// Tests prepare and inspect the disk with Write and Read, which use standard streams directly, so
// a fault in the code under test cannot hide itself. Outcomes are judged by return values, by the
// log the fixture captures and by what is left on disk. Unguarded folder operations are expected
// to throw, while their Safe counterparts log, skip or do nothing. P builds paths for the standard
// library and S the same paths as text for the tested calls and their messages.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates the parent folder first, because an output stream does not. The stream is a temporary
// that closes at the end of its statement, so the bytes can be read back as soon as this returns.
// An existing file is replaced.
void Write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// Takes ints so that hex values above 127 and character literals can share one list without
// narrowing errors. Each value keeps its low eight bits.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> list) {
  std::vector<std::uint8_t> out;
  for (int b : list) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// A file that cannot be deleted: immutable for root, a read-only folder for anyone else.
class LockedFile {
 public:
  // The file is written before it is locked, since afterwards neither branch would allow it to be
  // created or changed freely. Check Locked() before relying on it.
  explicit LockedFile(const fs::path& file) : file_(file) {
    Write(file, "locked");
    // Root ignores folder permission bits, so it needs the immutable flag. For other users,
    // deleting a file takes write permission on its folder rather than on the file, so the folder
    // is made read-only.
    if (::geteuid() == 0) {
      immutable_ = SetImmutable(true);
      locked_ = immutable_;
    } else {
      locked_ = ::chmod(file.parent_path().c_str(), 0555) == 0;
    }
  }
  // Undoes the lock so that the fixture's folder can be removed later. The flag has to go first,
  // and only if it was set here, because an immutable file resists deletion whatever its folder
  // allows.
  ~LockedFile() {
    if (immutable_) SetImmutable(false);
    ::chmod(file_.parent_path().c_str(), 0755);
  }
  bool Locked() const { return locked_; }

 private:
  bool SetImmutable(bool on) {
    // Opened read-only because an immutable file cannot be opened for writing, and this same path
    // is used to clear the flag again.
    int fd = ::open(file_.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    // Reads the current flags and changes a single bit, so the file's other attributes survive. If
    // the read fails, ok stops the write below and stale zeros never replace the real flags.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
  }
  fs::path file_;
  // Tells the destructor whether there is a flag to clear. It stays false in the read-only folder
  // case, even though locked_ may be true.
  bool immutable_ = false;
  bool locked_ = false;
};

class FileToolTest : public CoreFixture {
 protected:
  fs::path P(const std::string& relative) const { return dir.Path() / relative; }
  std::string S(const std::string& relative) const { return P(relative).generic_string(); }
  // Names of leftover temporary files in a folder.
  static std::vector<std::string> Leftovers(const fs::path& folder) {
    // Looks only at the folder's direct entries, and matches ".tmp" anywhere in the name, so a
    // random suffix after it is found too.
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string().find(".tmp") != std::string::npos) out.push_back(e.path().string());
    return out;
  }
};

// ---- whole files --------------------------------------------------------------------------------

TEST_F(FileToolTest, CreateFileMakesItsFolderAndReplacesAWholeFile) {
  const std::string path = S("new/deeper/file.txt");
  ASSERT_TRUE(FileUtils::CreateTextFile(path, "a much longer first text"));
  // The second text is shorter on purpose: writing over the old file in place without truncating
  // it would leave the tail of the first text.
  ASSERT_TRUE(FileUtils::CreateTextFile(path, "short"));
  EXPECT_EQ(Read(path), "short");
  EXPECT_TRUE(Leftovers(P("new/deeper")).empty());
  const std::vector<std::uint8_t> bytes = Bytes({0, 1, 255});
  ASSERT_TRUE(FileUtils::CreateFile(path, std::span<const std::uint8_t>(bytes)));
  // The length is given explicitly because the data starts with a zero byte, at which a plain
  // literal would end as an empty string.
  EXPECT_EQ(Read(path), std::string("\0\1\xff", 3));
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(FileToolTest, FailedWriteIsReportedAndKeepsTheOldFile) {
  fs::create_directories(P("folder"));
  // Two ways to fail: here the target itself is a folder, and below a parent in the path is a
  // plain file.
  EXPECT_FALSE(FileUtils::CreateTextFile(S("folder"), "x"));
  Write(P("plain"), "old");
  EXPECT_FALSE(FileUtils::CreateTextFile(S("plain/child.txt"), "x")) << "a file stands where the folder should be";
  EXPECT_EQ(Read(P("plain")), "old");
  ASSERT_EQ(log.Errors().size(), 2u);
  // rfind with position 0 tests for a prefix. The text after the dashes is the system's reason,
  // which varies, so it is not compared.
  EXPECT_EQ(log.Errors()[0].rfind("File written fail: " + S("folder") + "  ---:", 0), 0u) << log.Errors()[0];
  EXPECT_EQ(log.Errors()[1].rfind("File written fail: " + S("plain/child.txt") + "  ---:", 0), 0u);
}

TEST_F(FileToolTest, ReadersOfAMissingFileSayWhereTheyLooked) {
  const std::string missing = S("nope.txt");
  EXPECT_EQ(FileUtils::LoadTextFileByPath(missing), "");
  EXPECT_FALSE(FileUtils::LoadByteFileByPath(missing).has_value());
  EXPECT_FALSE(FileUtils::LoadTextFileLineByPath(missing).has_value());
  // One identical message from each of the three readers, logged as information. A missing file is
  // not an error, though the text reader's empty string looks just like the result for an empty
  // file.
  EXPECT_EQ(log.Infos(), std::vector<std::string>(3, "path dont exists ! : " + missing));
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(FileToolTest, TextReadsDropTheByteOrderMarkAndSplitEveryLineEnd) {
  Write(P("t.txt"), "\xEF\xBB\xBFone\r\ntwo\nthree\rfour\n");
  EXPECT_EQ(FileUtils::LoadTextFileByPath(S("t.txt")), "one\r\ntwo\nthree\rfour\n");
  // "\r\n" counts as one line end, and the final "\n" does not open an empty fifth line.
  EXPECT_EQ(*FileUtils::LoadTextFileLineByPath(S("t.txt")), (std::vector<std::string>{"one", "two", "three", "four"}));
  // 3 mark bytes + 5 + 4 + 6 + 5 for the four lines with their ends = 23, so neither the mark nor
  // any line end was dropped.
  EXPECT_EQ(FileUtils::LoadByteFileByPath(S("t.txt"))->size(), 23u) << "bytes come as they are";
  Write(P("blank.txt"), "a\n\nb");
  // A blank line inside the text is kept, unlike the one after a final line end.
  EXPECT_EQ(*FileUtils::LoadTextFileLineByPath(S("blank.txt")), (std::vector<std::string>{"a", "", "b"}));
}

TEST_F(FileToolTest, ReadingAFolderIsAnErrorNotACrash) {
  fs::create_directories(P("folder"));
  // A folder does exist, so this counts as an error, unlike a missing path. The caller gets the
  // same empty string in both cases.
  EXPECT_EQ(FileUtils::LoadTextFileByPath(S("folder")), "");
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(FileToolTest, DeleteFile) {
  Write(P("d.txt"), "x");
  EXPECT_TRUE(FileUtils::DeleteFile(S("d.txt")));
  EXPECT_FALSE(fs::exists(P("d.txt")));
  EXPECT_TRUE(log.Contains("File Delete: " + S("d.txt")));
  // Success means that the file is absent afterwards, so deleting twice is allowed.
  EXPECT_TRUE(FileUtils::DeleteFile(S("d.txt"))) << "already gone";
  fs::create_directories(P("folder/inside"));
  // A folder is refused and its contents stay.
  EXPECT_FALSE(FileUtils::DeleteFile(S("folder")));
  EXPECT_TRUE(fs::exists(P("folder/inside")));
}

TEST_F(FileToolTest, MoveFile) {
  Write(P("a.txt"), "A");
  // The target folder "to" does not exist yet and is made by the move.
  FileUtils::MoveFile(S("a.txt"), S("to/b.txt"), false);
  EXPECT_FALSE(fs::exists(P("a.txt")));
  EXPECT_EQ(Read(P("to/b.txt")), "A");

  // With overwriting on, removing the target before moving would destroy the only copy here.
  FileUtils::MoveFile(S("to/b.txt"), S("to/b.txt"), true);  // the same path: nothing
  FileUtils::MoveFile(S("missing"), S("to/c.txt"), true);
  EXPECT_EQ(Read(P("to/b.txt")), "A");
  EXPECT_FALSE(fs::exists(P("to/c.txt")));

  Write(P("c.txt"), "C");
  FileUtils::MoveFile(S("c.txt"), S("to/b.txt"), false);
  EXPECT_EQ(Read(P("to/b.txt")), "A") << "no overwrite: the target stays";
  EXPECT_EQ(Read(P("c.txt")), "C");
  FileUtils::MoveFile(S("c.txt"), S("to/b.txt"), true);
  EXPECT_EQ(Read(P("to/b.txt")), "C");
  EXPECT_FALSE(fs::exists(P("c.txt")));
}

// The expected text has 31 digits, not 32, because the byte 01 is written as "1". Its length
// depends on the data, so it will not match the usual padded digest from other tools.
TEST_F(FileToolTest, FileMd5IsTheShortHexOfItsBytes) {
  Write(P("abc.txt"), "abc");
  // 90 01 50 98 ...: each byte in hex without its leading zero.
  EXPECT_EQ(FileUtils::GetFileMD5(S("abc.txt")), "90150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(FileUtils::GetFileMD5(S("none.txt")), "");
}

// ---- folders ------------------------------------------------------------------------------------

TEST_F(FileToolTest, FolderAndNameHelpers) {
  // The last part is taken as a file name, so only x/y is created. CreatPath below makes each part
  // a folder.
  FileTool::CreatFilePath(S("x/y/z.txt"));
  EXPECT_TRUE(FileTool::IsDirExist(S("x/y")));
  EXPECT_FALSE(FileTool::IsDirExist(S("x/y/z.txt")));
  FileTool::CreatPath(S("p/q"));
  EXPECT_TRUE(FileTool::IsDirExist(S("p/q")));
  Write(P("x/y/z.txt"), "z");
  EXPECT_TRUE(FileTool::IsFileExist(S("x/y/z.txt")));
  EXPECT_FALSE(FileTool::IsFileExist(S("x/y")));

  FileTool::ChangeFileName(S("x/y/z.txt"), S("x/y/w.txt"));
  EXPECT_EQ(Read(P("x/y/w.txt")), "z");
  // A missing source is passed over without an exception and without creating the target.
  FileTool::ChangeFileName(S("x/y/none.txt"), S("x/y/v.txt"));
  EXPECT_FALSE(fs::exists(P("x/y/v.txt")));

  // These helpers work on the text alone, as none of the paths exists. Without a separator the
  // upper path is empty.
  EXPECT_EQ(FileTool::GetUpperPath("a/b/c.txt"), "a/b");
  EXPECT_EQ(FileTool::GetUpperPath("c.txt"), "");
  EXPECT_EQ(FileTool::GetFileNameBySring("a/b/c.txt"), "c.txt");
  // Backslashes separate names too, even on a system where they are ordinary characters.
  EXPECT_EQ(FileTool::GetFileNameByPath("a\\b\\c.txt"), "c.txt");
  // Only the last dot counts, and the result includes it, so removing the extension leaves
  // "a/b.tar".
  EXPECT_EQ(FileTool::GetExpandName("a/b.tar.gz"), ".gz");
  EXPECT_EQ(FileTool::RemoveExpandName("a/b.tar.gz"), "a/b.tar");
}

TEST_F(FileToolTest, DeleteDirectoryEmptiesTheFolderAndKeepsIt) {
  Write(P("d/one.txt"), "1");
  Write(P("d/sub/two.txt"), "2");
  Write(P("d/sub/deep/three.txt"), "3");
  FileTool::DeleteDirectory(S("d"));
  EXPECT_TRUE(fs::is_directory(P("d")));
  EXPECT_TRUE(fs::is_empty(P("d")));
  // The unguarded form treats a missing folder as a failure, while the safe form below accepts it.
  EXPECT_THROW(FileTool::DeleteDirectory(S("missing")), fs::filesystem_error);
  FileTool::SafeDeleteDirectory(S("missing"));  // nothing to do
}

TEST_F(FileToolTest, SafeDeleteRemovesLinksButNotWhatTheyPointAt) {
  Write(P("outside/keep.txt"), "keep");
  Write(P("d/own.txt"), "x");
  // The link sits inside the folder to be emptied and leads out of it. Following it would delete
  // outside/keep.txt, so only the link itself may go.
  fs::create_directory_symlink(P("outside"), P("d/link"));
  FileTool::SafeDeleteDirectory(S("d"));
  EXPECT_TRUE(fs::is_empty(P("d")));
  EXPECT_EQ(Read(P("outside/keep.txt")), "keep");
}

TEST_F(FileToolTest, SafeDeleteSkipsWhatCannotGoAndDeletesTheRest) {
  Write(P("d/a.txt"), "a");
  Write(P("d/other/b.txt"), "b");
  // Declared in the test body so that its destructor unlocks the file before the fixture is torn
  // down, even if the test is skipped.
  LockedFile locked(P("d/stuck/locked.txt"));
  // Setting the flag can fail, for instance on a file system without it or without the needed
  // privilege, and then there is nothing to test.
  if (!locked.Locked()) GTEST_SKIP() << "cannot make an undeletable file here";
  FileTool::SafeDeleteDirectory(S("d"));
  EXPECT_TRUE(fs::is_directory(P("d")));
  EXPECT_FALSE(fs::exists(P("d/a.txt")));
  // A sibling folder is still removed, so one failure does not end the walk. The stuck file keeps
  // its own parent folders in place.
  EXPECT_FALSE(fs::exists(P("d/other")));
  EXPECT_TRUE(fs::exists(P("d/stuck/locked.txt")));
  // The same tree makes the unguarded form throw instead of skipping.
  EXPECT_ANY_THROW(FileTool::DeleteDirectory(S("d")));
}

TEST_F(FileToolTest, CopyDirectoryCopiesTheTreeAndOverwrites) {
  Write(P("src/a.txt"), "new a");
  Write(P("src/sub/b.txt"), "b");
  Write(P("dst/a.txt"), "old a, longer");
  Write(P("dst/extra.txt"), "extra");
  FileTool::CopyDirectory(S("src"), S("dst"));
  EXPECT_EQ(Read(P("dst/a.txt")), "new a");
  EXPECT_EQ(Read(P("dst/sub/b.txt")), "b");
  // Copying merges into the target: files that only the target has are left alone.
  EXPECT_EQ(Read(P("dst/extra.txt")), "extra");
  EXPECT_THROW(FileTool::CopyDirectory(S("missing"), S("dst2")), fs::filesystem_error);
}

TEST_F(FileToolTest, CopyingAFolderIntoItselfIsRefused) {
  Write(P("src/a.txt"), "a");
  EXPECT_THROW(FileTool::CopyDirectory(S("src"), S("src/sub")), engine::Exception);
  // The trailing slash names the same folder, so a plain comparison of the two texts would not
  // notice it.
  EXPECT_THROW(FileTool::CopyDirectory(S("src"), S("src/")), engine::Exception);
  FileTool::SafeCopyDirectory(S("src"), S("src/sub/deeper"));
  // Checked after both attempts on src/sub, so the refusal must come before any target folder is
  // created. The safe form turned its refusal into the single log entry.
  EXPECT_FALSE(fs::exists(P("src/sub")));
  EXPECT_EQ(log.Errors().size(), 1u);
  FileTool::CopyDirectory(S("src"), S("src2"));  // a sibling whose name starts alike is fine
  EXPECT_EQ(Read(P("src2/a.txt")), "a");
}

TEST_F(FileToolTest, FileUtilsCopyDirectoryKeepsExistingFilesUnlessOverwriting) {
  Write(P("src/a.txt"), "new");
  Write(P("src/x/y/b.txt"), "b");
  Write(P("dst/a.txt"), "old");
  // Without overwriting, only files missing from the target are copied: a.txt keeps "old" while
  // x/y/b.txt still arrives.
  FileUtils::CopyDirectory(S("src"), S("dst"), false);
  EXPECT_EQ(Read(P("dst/a.txt")), "old");
  EXPECT_EQ(Read(P("dst/x/y/b.txt")), "b");
  FileUtils::CopyDirectory(S("src"), S("dst"), true);
  EXPECT_EQ(Read(P("dst/a.txt")), "new");
  // Into its own subfolder: every file once, no endless walk.
  FileUtils::CopyDirectory(S("src"), S("src/copy"), true);
  EXPECT_EQ(Read(P("src/copy/x/y/b.txt")), "b");
  // Unlike FileTool's copy, this one accepts a target inside the source, so it must not pick up
  // its own output as further input.
  EXPECT_FALSE(fs::exists(P("src/copy/copy")));
}

TEST_F(FileToolTest, WalksFilterByExtension) {
  Write(P("w/a.json"), "");
  Write(P("w/b.txt"), "");
  Write(P("w/sub/c.json"), "");
  Write(P("w/sub/d.bin"), "");
  std::vector<std::string> seen;
  FileTool::RecursionFileExecute(S("w"), "json", [&](const std::string& f) { seen.push_back(f); });
  // Extensions are given without the dot, and the files of a folder come before those of its
  // subfolders.
  EXPECT_EQ(seen, (std::vector<std::string>{S("w/a.json"), S("w/sub/c.json")}));
  seen.clear();
  FileTool::RecursionFileExecute(S("w"), "", [&](const std::string& f) { seen.push_back(f); });
  // An empty extension means no filter, so all four files are visited.
  EXPECT_EQ(seen.size(), 4u);
  const std::vector<std::string> ext = {"json", "bin"};
  EXPECT_EQ(FileTool::GetAllFileNamesByPath(S("w"), ext),
            (std::vector<std::string>{S("w/a.json"), S("w/sub/c.json"), S("w/sub/d.bin")}));
  EXPECT_TRUE(FileTool::ExpandFilter("x.json", ext));
  // The dot is required, so a name that merely ends in the letters does not match.
  EXPECT_FALSE(FileTool::ExpandFilter("xjson", ext));
  // An empty list lets nothing through, the opposite of the empty extension in the walk above.
  EXPECT_FALSE(FileTool::ExpandFilter("x.json", {}));
}

// ---- encodings ----------------------------------------------------------------------------------

TEST_F(FileToolTest, EncodingIsToldByMarkOrContent) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    TextEncoding expected;
  };
  // A leading mark decides at once. Without one, bytes that form valid UTF-8 count as UTF8,
  // including plain ASCII and an empty file, and everything else is Default. In the GBK case 0xD6
  // announces a two-byte sequence, but 0xD0 is not a continuation byte (0x80 to 0xBF).
  const std::vector<Case> cases = {
      {Bytes({0xEF, 0xBB, 0xBF, 'a'}), TextEncoding::UTF8},
      {Bytes({0xFF, 0xFE, 'a', 0}), TextEncoding::Unicode},
      {Bytes({0xFE, 0xFF, 0, 'a'}), TextEncoding::BigEndianUnicode},
      {Bytes({'p', 'l', 'a', 'i', 'n'}), TextEncoding::UTF8},
      {Bytes({0xE4, 0xB8, 0xAD, 0xE6, 0x96, 0x87}), TextEncoding::UTF8},  // 中文
      {Bytes({0xF0, 0x9F, 0x98, 0x80}), TextEncoding::UTF8},
      {Bytes({'a', 0xC3}), TextEncoding::Default},  // ends inside a sequence
      {Bytes({0x80, 'a'}), TextEncoding::Default},
      {Bytes({0xD6, 0xD0, 0xCE, 0xC4}), TextEncoding::Default},  // GBK
      {Bytes({0xF8, 0x80, 0x80, 0x80, 0x80}), TextEncoding::Default},
      {{}, TextEncoding::UTF8},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(FileTool::GetEncodingType(std::span<const std::uint8_t>(cases[i].bytes)), cases[i].expected)
        << "case " << i;
}

TEST_F(FileToolTest, Utf8CheckThrowsOnACutSequence) {
  // 0xE4 announces three bytes and only two are present. The direct check throws for this, whereas
  // GetEncodingType above answers Default for a cut sequence.
  const auto cut = Bytes({'a', 0xE4, 0xB8});
  try {
    FileTool::IsUTF8Bytes(cut);
    FAIL() << "no exception";
  } catch (const engine::Exception& e) {
    EXPECT_STREQ(e.what(), "非预期的byte格式");
  }
  // Here all three bytes are present but 'x' cannot continue the sequence, which gives false
  // rather than an exception.
  EXPECT_FALSE(FileTool::IsUTF8Bytes(Bytes({0xE4, 'x', 'y'})));
  EXPECT_THROW(FileTool::GetEncodingType(S("missing.txt")), engine::Exception);
}

TEST_F(FileToolTest, ConvertFileEncodingRoundTrips) {
  // The emoji lies beyond U+FFFF, so it needs a surrogate pair in UTF-16 and tests more than the
  // Chinese characters do.
  const std::string text = "中文 text 😀\nline";
  Write(P("src.txt"), text);
  FileTool::ConvertFileEncoding(S("src.txt"), S("le.txt"), TextEncoding::Unicode);
  std::string le = Read(P("le.txt"));
  ASSERT_GE(le.size(), 2u);
  EXPECT_EQ(le.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(FileTool::GetEncodingType(S("le.txt")), TextEncoding::Unicode);

  // Only the target encoding is passed. The source's is worked out from the file, here from the
  // mark written in the previous step, so each conversion feeds the next.
  FileTool::ConvertFileEncoding(S("le.txt"), S("be.txt"), TextEncoding::BigEndianUnicode);
  EXPECT_EQ(Read(P("be.txt")).substr(0, 2), "\xFE\xFF");
  FileTool::ConvertFileEncoding(S("be.txt"), S("back.txt"), TextEncoding::UTF8);
  // Converting to UTF8 adds a byte order mark that the first source did not have.
  EXPECT_EQ(Read(P("back.txt")), "\xEF\xBB\xBF" + text);
  FileTool::ConvertFileEncoding(S("back.txt"), S("plain.txt"), TextEncoding::Default);
  // Default writes no mark and the one in back.txt is not carried over, so the bytes equal the
  // original text again.
  EXPECT_EQ(Read(P("plain.txt")), text);
  EXPECT_THROW(FileTool::ConvertFileEncoding(S("none.txt"), S("x.txt"), TextEncoding::UTF8), engine::Exception);
}

TEST_F(FileToolTest, MalformedUtf16DecodesToReplacements) {
  const std::string fffd = "\xEF\xBF\xBD";
  // The mark is dropped, 'a' takes two bytes, and the odd byte left over becomes one U+FFFD.
  EXPECT_EQ(FileTool::Decode(Bytes({0xFF, 0xFE, 'a', 0, 'b'}), TextEncoding::Unicode), "a" + fffd);
  // 00 D8 is 0xD800 in little-endian order, the first half of a pair. The unit after it is no
  // second half, so it is decoded on its own as 'a' and not swallowed.
  EXPECT_EQ(FileTool::Decode(Bytes({0x00, 0xD8, 'a', 0}), TextEncoding::Unicode), fffd + "a") << "lone high half";
  EXPECT_EQ(FileTool::Decode(Bytes({0xDC, 0x00}), TextEncoding::BigEndianUnicode), fffd) << "lone low half";
  // Encoding repairs bad UTF-8 the same way: the cut 0xC3 becomes U+FFFD, written as FF FD after
  // the big-endian mark FE FF.
  EXPECT_EQ(FileTool::Encode("\xC3", TextEncoding::BigEndianUnicode), Bytes({0xFE, 0xFF, 0xFF, 0xFD}));
}

}  // namespace
