#include "core/io/text_source.h"

#include "core/io/file_write.h"
#include "engine/base/application.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(FileWrite, CreatesFoldersAndReplacesWholly) {
  coretest::ScratchFolder dir;
  auto target = dir.path() / "Record" / "deep" / "GameSettingData.json";
  ASSERT_TRUE(core::WriteFileAtomically(target, std::string(1000, 'a')));
  ASSERT_TRUE(core::WriteFileAtomically(target, "short"));
  EXPECT_EQ(coretest::ReadAll(target), "short");  // no tail of the longer file
  // Nothing but the target is left in the folder.
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(target.parent_path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1u);
}

TEST(FileWrite, FailuresAreReportedAndLeaveTheOldFile) {
  coretest::ScratchFolder dir;
  auto blocker = dir.Write("plain", "x");
  std::string why;
  EXPECT_FALSE(core::WriteFileAtomically(blocker / "child.txt", "data", &why));  // a file where a folder must be
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(core::WriteFileAtomically(dir.path(), "data", &why));  // a folder has the name

  if (::geteuid() != 0) {  // root writes anywhere
    auto locked = dir.path() / "locked";
    std::filesystem::create_directories(locked);
    auto file = dir.Write("locked/keep.txt", "old");
    ::chmod(locked.c_str(), 0500);
    EXPECT_FALSE(core::WriteFileAtomically(file, "new", &why));
    ::chmod(locked.c_str(), 0700);
    EXPECT_EQ(coretest::ReadAll(file), "old");
  }
}

// What a writer killed between creating its temporary file and the rename leaves: the next write into that
// folder removes it, unless its writer still runs.
TEST(FileWrite, TheFirstWriteIntoAFolderRemovesTemporariesOfCrashedWriters) {
  coretest::ScratchFolder dir;
  const std::string dead = std::to_string(2000000000);  // above any process id the system hands out
  const std::string self = std::to_string(::getpid());
  const std::string parent = std::to_string(::getppid());  // a process that runs
  struct Case {
    std::string name;
    bool removed;
  } cases[] = {
      {".prefs.json.tmp" + dead + "_0", true},
      {".slot.json.tmp" + dead + "_17", true},
      {".slot.json.tmp" + self + "_99999", true},  // this process is not writing it: an earlier one with our id was
      {".slot.json.tmp" + parent + "_3", false},
      {"slot.json.tmp" + dead + "_1", false},  // not a temporary name: hidden files only
      {".slot.json.tmpx_1", false},
      {"keep.txt", false},
  };
  for (const Case& c : cases) dir.Write(c.name, std::string(1000, 'x'));
  ASSERT_TRUE(core::WriteFileAtomically(dir.path() / "slot.json", "new"));
  for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(dir.path() / c.name), !c.removed) << c.name;
  EXPECT_EQ(coretest::ReadAll(dir.path() / "slot.json"), "new");
}

TEST(FolderTextSource, PackagedTextsAndPlainFiles) {
  coretest::ScratchFolder dir;
  dir.Write("Resources/Config/URLConfig.txt", "{}");
  core::FolderTextSource source(dir.path());
  EXPECT_EQ(source.LoadText("config/urlconfig"), "{}");
  EXPECT_EQ(source.LoadText("Config/URLConfig"), "{}");
  EXPECT_EQ(source.ReferenceCount("Config/URLConfig"), 2);
  source.ReleaseText("CONFIG/URLCONFIG", 1);
  EXPECT_EQ(source.ReferenceCount("config/urlconfig"), 1);
  source.ReleaseText("config/urlconfig", 5);
  EXPECT_EQ(source.ReferenceCount("config/urlconfig"), 0);
  EXPECT_EQ(source.LoadText("Config/Nothing"), std::nullopt);
  EXPECT_EQ(source.ReferenceCount("Config/Nothing"), 0);

  auto file = dir.path() / "out" / "a.txt";
  EXPECT_TRUE(source.WriteFile(file, "hello"));
  EXPECT_EQ(source.ReadFile(file), "hello");
  EXPECT_EQ(source.ReadFile(dir.path() / "none.txt"), std::nullopt);

  coretest::LogCapture log;
  EXPECT_FALSE(source.WriteFile(dir.path(), "x"));
  EXPECT_TRUE(log.Contains("File written fail: " + dir.path().string()));
}

TEST(TextSourceSeam, SwapsBackings) {
  coretest::ScratchFolder dir;
  dir.Write("Resources/a.txt", "from folder");
  core::TextSource::SetAssetsFolder(dir.path());
  EXPECT_EQ(core::TextSource::LoadText("a"), "from folder");

  struct Fixed : core::ITextSource {
    std::optional<std::string> LoadText(std::string_view) override { return "fixed"; }
    void ReleaseText(std::string_view, int) override {}
    bool Exists(std::string_view) override { return true; }
    std::optional<std::string> ReadFile(const std::filesystem::path&) override { return std::nullopt; }
    bool WriteFile(const std::filesystem::path&, std::string_view) override { return false; }
  };
  core::TextSource::Set(std::make_shared<Fixed>());
  EXPECT_EQ(core::TextSource::LoadText("a"), "fixed");
  core::TextSource::Set(nullptr);
  EXPECT_EQ(core::TextSource::LoadText("a"), "from folder");
  core::TextSource::SetAssetsFolder(std::nullopt);
  EXPECT_EQ(core::TextSource::AssetsFolder(), std::filesystem::path(engine::Application::DataPath()));
}

}  // namespace
