// Naming storage places and cutting paths.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/io/path_tool.h"
#include "core/io/path_utils.h"
#include "core_fixture.h"
#include "engine/base/application.h"

namespace {

using core::PathTool;
using core::PathUtils;
using core::ResLoadLocation;
using testing_support::CoreFixture;
namespace fs = std::filesystem;

// The temporary folder dir and the captured log used below come from CoreFixture.
class PathToolTest : public CoreFixture {
 protected:
  // root/a.json, root/b.JSON, root/sub/c.json, root/sub/deeper/d.json, root/sub2/e.txt
  std::string MakeTree() {
    fs::path root = dir.Path() / "tree";
    // The names are picked for the listing tests: b.JSON differs from .json only in case, deeper
    // sits two folders down, and sub2 holds no json file at all.
    for (const char* f : {"a.json", "b.JSON", "sub/c.json", "sub/deeper/d.json", "sub2/e.txt"}) {
      // An ofstream does not create folders, so the parent has to exist first; asking again for
      // one that exists does no harm.
      fs::create_directories((root / f).parent_path());
      // The unnamed stream closes at the end of this statement, so the file is on disk before the
      // next one is made.
      std::ofstream(root / f) << f;
    }
    // The generic form uses forward slashes on each platform, so tests can append "/sub/c.json"
    // and compare whole strings.
    return root.generic_string();
  }
};

TEST_F(PathToolTest, LocationsEndWithOneSlash) {
  const std::string persistent = engine::Application::PersistentDataPath();
  const std::string streaming = engine::Application::StreamingAssetsPath();
  EXPECT_EQ(PathTool::GetPath(ResLoadLocation::Persistent), persistent + "/");
  EXPECT_EQ(PathTool::GetPath(ResLoadLocation::Catch), engine::Application::TemporaryCachePath() + "/");
  // Resource and Streaming are two names for one place: both give the streaming folder.
  EXPECT_EQ(PathTool::GetPath(ResLoadLocation::Resource), streaming + "/");
  EXPECT_EQ(PathTool::GetPath(ResLoadLocation::Streaming), streaming + "/");
  // The comparison with persistent + "/" would also pass if the persistent path itself ended in a
  // slash; this check rules that out.
  EXPECT_FALSE(PathTool::GetPath(ResLoadLocation::Persistent).ends_with("//"));
  EXPECT_EQ(PathTool::GetAssetsBundlePersistentPath(), persistent + "/Resources/");
}

TEST_F(PathToolTest, ValueOutsideTheEnumerationLogsAndGivesEmpty) {
  EXPECT_EQ(PathTool::GetPath(static_cast<ResLoadLocation>(7)), "");
  // Comparing the whole list also proves that one bad value logs one error, with its number in the
  // text.
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"Type Error !7"});
}

TEST_F(PathToolTest, RecordPathIsBuiltBelowThePersistentFolder) {
  // The extension is passed without its dot; the call adds the dot and the slash.
  std::string relative = PathTool::GetRelativelyPath("Record", "GameSettingData", "json");
  EXPECT_EQ(relative, "Record/GameSettingData.json");
  EXPECT_EQ(PathTool::GetAbsolutePath(ResLoadLocation::Persistent, relative),
            engine::Application::PersistentDataPath() + "/Record/GameSettingData.json");
}

TEST_F(PathToolTest, DirectoryRelativePathTakesTheFolderOutOnce) {
  // Backslashes come back as forward slashes, and the slash that followed the folder stays at the
  // front of the result.
  EXPECT_EQ(PathTool::GetDirectoryRelativePath("C:\\game\\data", "C:\\game\\data\\x\\y.txt"), "/x/y.txt");
  // The folder "/a/b" occurs twice; only the first is cut, so the later one survives in
  // "/c/a/b/d".
  EXPECT_EQ(PathTool::GetDirectoryRelativePath("/a/b", "/a/b/c/a/b/d"), "/c/a/b/d");
  // With an empty folder, or one that the path does not hold, the path comes back whole.
  EXPECT_EQ(PathTool::GetDirectoryRelativePath("", "/a/b"), "/a/b");
  EXPECT_EQ(PathTool::GetDirectoryRelativePath("/q", "/a/b"), "/a/b");
}

TEST_F(PathToolTest, ContainedRelativePaths) {
  struct Case {
    const char* name;
    bool ok;
  };
  // Only a whole ".." piece is refused, so "a..b/c" passes. "a/.." fails although it would lead no
  // higher than the start, and backslashes count as separators too.
  for (const Case& c : std::vector<Case>{{"Record/x.json", true},
                                         {"a..b/c", true},
                                         {"", false},
                                         {"/etc/passwd", false},
                                         {"..", false},
                                         {"../x", false},
                                         {"a/../../x", false},
                                         {"a/..", false},
                                         {"a\\..\\x", false}})
    EXPECT_EQ(PathTool::IsContainedRelativePath(c.name), c.ok) << c.name;
  // The length is given by hand because a view made from the bare literal would stop at the zero
  // byte and test just "a".
  EXPECT_FALSE(PathTool::IsContainedRelativePath(std::string_view("a\0b", 3)));
}

TEST_F(PathToolTest, ExtensionsAndFileNames) {
  struct Case {
    const char* path;
    const char* without;
    const char* extension;
    const char* file;
  };
  // The extension runs from the last dot of the last piece: "b.c.json" gives ".json", while the
  // dot in "a.d/b" belongs to a folder and is ignored. A dot at the very end is no extension and
  // stays in the name.
  for (const Case& c : std::vector<Case>{{"a/b.c.json", "a/b.c", ".json", "b.c.json"},
                                         {"a/b", "a/b", "", "b"},
                                         {"a.d/b", "a.d/b", "", "b"},
                                         {"x.", "x.", "", "x."},
                                         {"dir\\f.txt", "dir\\f", ".txt", "f.txt"},
                                         {"", "", "", ""}}) {
    EXPECT_EQ(PathUtils::RemoveExtension(c.path), c.without) << c.path;
    EXPECT_EQ(PathUtils::GetExtension(c.path), c.extension) << c.path;
    EXPECT_EQ(PathUtils::GetFileName(c.path), c.file) << c.path;
  }
}

TEST_F(PathToolTest, FolderListingPutsSubfoldersFirstAndMatchesEndingsExactly) {
  const std::string root = MakeTree();
  const std::vector<std::string> json = {".json"};
  // At each level the files of subfolders come before the folder's own, hence d, c, a. The order
  // is part of the check, and b.JSON is left out because endings are compared with their case.
  EXPECT_EQ(PathUtils::GetDirectoryFilePath(root, json, true),
            (std::vector<std::string>{root + "/sub/deeper/d.json", root + "/sub/c.json", root + "/a.json"}));
  // An empty list of endings lets each file through; false keeps the search out of subfolders.
  EXPECT_EQ(PathUtils::GetDirectoryFilePath(root, {}, false),
            (std::vector<std::string>{root + "/a.json", root + "/b.JSON"}));
  // The first flag keeps the extension in the name, the second goes into subfolders.
  EXPECT_EQ(PathUtils::GetDirectoryFileNames(root, json, false, true), (std::vector<std::string>{"d", "c", "a"}));
  EXPECT_EQ(PathUtils::GetDirectoryFileNames(root, {}, true, false), (std::vector<std::string>{"a.json", "b.JSON"}));
  EXPECT_EQ(PathUtils::GetDirectorys(root, false), (std::vector<std::string>{root + "/sub", root + "/sub2"}));
  // Folders are listed parent first, the reverse of the file listing, where the deeper files lead.
  EXPECT_EQ(PathUtils::GetDirectorys(root, true),
            (std::vector<std::string>{root + "/sub", root + "/sub/deeper", root + "/sub2"}));
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(PathToolTest, MissingFolderLogsAndGivesNothing) {
  const std::string missing = (dir.Path() / "nowhere").generic_string();
  EXPECT_TRUE(PathUtils::GetDirectoryFilePath(missing, {}, true).empty());
  EXPECT_TRUE(PathUtils::GetDirectorys(missing, true).empty());
  // Each of the two calls logs its own line, so the same text is expected twice.
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{"不存在目录：" + missing, "不存在目录：" + missing}));
}

TEST_F(PathToolTest, ListingDoesNotFollowFolderLinks) {
  const std::string root = MakeTree();
  // The link leads from inside the tree back to its root, so a listing that followed it would meet
  // the same files again and again.
  fs::create_directory_symlink(root, fs::path(root) / "sub" / "loop");
  auto files = PathUtils::GetDirectoryFilePath(root, {}, true);
  // These are the five files of MakeTree; the link itself does not count as a file.
  EXPECT_EQ(files.size(), 5u);
}

TEST_F(PathToolTest, RemovePathWithEndsKeepsTheRestInOrder) {
  const std::vector<std::string> paths = {"a.json", "b.meta", "c", "d.JSON", "e.json"};
  const std::vector<std::string> ends = {".json", ".meta"};
  // A path goes if it has one of the endings; "d.JSON" stays because case matters here as well.
  EXPECT_EQ(PathUtils::RemovePathWithEnds(paths, ends), (std::vector<std::string>{"c", "d.JSON"}));
}

TEST_F(PathToolTest, PlatformPathSkipsEmptyPiecesAndKeepsTheRoot) {
  // The doubled slash and the closing one each make an empty piece, which is dropped; a leading
  // slash is kept as the root.
  EXPECT_EQ(PathUtils::CreatePlatformPath("a//b/c/"), "a/b/c");
  EXPECT_EQ(PathUtils::CreatePlatformPath("/a/b"), "/a/b");
  EXPECT_EQ(PathUtils::CreatePlatformPath("plain"), "plain");
}

TEST_F(PathToolTest, CutPathAtAWholeFolder) {
  struct Case {
    bool latter, include;
    const char* expected;
  };
  // "Assets2" begins with the folder name looked for, so a cut by plain text search could land in
  // the wrong place.
  const char* path = "root\\Assets\\Res\\Assets2\\x.png";
  // The first flag picks the part from the folder onwards or the part before it; the second says
  // whether the folder itself stays in the result.
  for (const Case& c : std::vector<Case>{{true, true, "Assets/Res/Assets2/x.png"},
                                         {true, false, "Res/Assets2/x.png"},
                                         {false, true, "root/Assets"},
                                         {false, false, "root"}})
    EXPECT_EQ(PathUtils::CutPath(path, "Assets", c.latter, c.include), c.expected);
  // Without a match nothing is cut, but the separators are still turned into forward slashes.
  EXPECT_EQ(PathUtils::CutPath(path, "Asset", true, true), "root/Assets/Res/Assets2/x.png") << "not a whole piece";
  // A cut at either end of the path, with the folder left out, leaves an empty string.
  EXPECT_EQ(PathUtils::CutPath("Assets/x", "Assets", false, false), "");
  EXPECT_EQ(PathUtils::CutPath("a/Assets", "Assets", true, false), "");
}

TEST_F(PathToolTest, SpecialPaths) {
  EXPECT_EQ(PathUtils::GetSpecialPath("x/y.txt", core::SpecialPathType::Resources),
            engine::Application::DataPath() + "/Resources/x/y.txt");
  EXPECT_EQ(PathUtils::GetSpecialPath("x", core::SpecialPathType::Persistent),
            engine::Application::PersistentDataPath() + "/x");
  EXPECT_EQ(PathUtils::GetSpecialPath("x", core::SpecialPathType::StreamingAssets),
            engine::Application::StreamingAssetsPath() + "/x");
  // For a value outside the enumeration no folder is put in front.
  EXPECT_EQ(PathUtils::GetSpecialPath("x", static_cast<core::SpecialPathType>(9)), "x");
}

}  // namespace
