/*
 * Runs the PlayerPrefs store against real files in a temporary data root and checks both what it
 * answers from memory and what reaches the disk. Values change in memory first, Save writes them
 * if something changed, and Reload drops the memory copy so that later reads come from the file.
 * Many tests therefore go through set, Save, Reload and get, in that order. Others put a broken
 * file, or a folder, where the store expects its file, and look at the logged errors and at what
 * is left in the folder. The store is shared static state, so the fixture resets it around each
 * test.
 */
#include "engine/base/player_prefs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/application.h"
#include "engine/base/log.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::Application;
using engine::Debug;
using engine::LogType;
using engine::PlayerPrefs;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Creates the parent folders first, since a test may write before the store has made its own
// folder. The temporary stream is closed at the end of the statement, so the text is in the file
// when the function returns.
void WriteFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// A directory iterator gives no fixed order, so the names are sorted to let tests compare whole
// lists.
std::vector<std::string> FolderEntries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every test gets a data root of its own and sees the errors the store logs.
class PlayerPrefsTest : public ::testing::Test {
 protected:
  // The reset comes first so that nothing held from an earlier test is carried into the new data
  // root. The handler keeps just the errors, and takes the lock because a threaded handler can run
  // on whichever thread logs.
  void SetUp() override {
    Application::ResetForTests();
    Application::SetDataRoot(temp_.Path());
    Debug::SetConsoleEcho(false);
    handler_ = Debug::AddThreadedHandler([this](const std::string& text, const std::string&, LogType type) {
      if (type != LogType::Error) return;
      std::lock_guard guard(errors_lock_);
      errors_.push_back(text);
    });
  }
  // The handler captured this, so it must be gone before the fixture is. Members are destroyed
  // after TearDown, which means temp_ still exists while the application is reset.
  void TearDown() override {
    Debug::RemoveHandler(handler_);
    Debug::SetConsoleEcho(true);
    Application::ResetForTests();
  }

  fs::path File() const { return PlayerPrefs::FilePath(); }
  // Returns a copy made under the lock, so a test can inspect it while other threads go on
  // logging.
  std::vector<std::string> Errors() {
    std::lock_guard guard(errors_lock_);
    return errors_;
  }

  testing_support::TempDir temp_;
  engine::LogHandlerId handler_{};
  std::mutex errors_lock_;
  std::vector<std::string> errors_;
};

TEST_F(PlayerPrefsTest, FileLivesInThePersistentFolder) {
  EXPECT_EQ(fs::path(PlayerPrefs::FilePath()), temp_.Path() / "persistent" / "PlayerPrefs.json");
}

TEST_F(PlayerPrefsTest, ValuesSurviveSaveAndReload) {
  PlayerPrefs::SetString("AppMode", "Release");
  PlayerPrefs::SetString("Chinese", "当前时间  未  初始化");
  PlayerPrefs::SetInt("KeySoundOpen", 1);
  PlayerPrefs::SetInt("Min", std::numeric_limits<int>::min());
  PlayerPrefs::SetFloat("Volume", 0.8f);
  ASSERT_TRUE(PlayerPrefs::Save());

  // Without the Reload, the checks below would pass on the values in memory and prove nothing
  // about the file.
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetString("AppMode"), "Release");
  EXPECT_EQ(PlayerPrefs::GetString("Chinese"), "当前时间  未  初始化");
  EXPECT_EQ(PlayerPrefs::GetInt("KeySoundOpen"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("Min"), std::numeric_limits<int>::min());
  EXPECT_EQ(PlayerPrefs::GetFloat("Volume"), 0.8f);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(PlayerPrefsTest, ReadingAsAnotherTypeGivesTheFallback) {
  PlayerPrefs::SetString("s", "12");
  PlayerPrefs::SetInt("i", 12);
  PlayerPrefs::SetFloat("f", 12.0f);
  // A stored type is not converted on reading: the text "12" is no int, and the int 12 is no
  // float. The key still counts as present, so HasKey and a fallback result can go together.
  EXPECT_EQ(PlayerPrefs::GetInt("s", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetFloat("s", -1.0f), -1.0f);
  EXPECT_EQ(PlayerPrefs::GetString("i", "fb"), "fb");
  EXPECT_EQ(PlayerPrefs::GetFloat("i", -1.0f), -1.0f);
  EXPECT_EQ(PlayerPrefs::GetString("f", "fb"), "fb");
  EXPECT_EQ(PlayerPrefs::GetInt("f", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetInt("missing", 5), 5);
  EXPECT_EQ(PlayerPrefs::GetString("missing", "default"), "default");
  for (const char* key : {"s", "i", "f"}) EXPECT_TRUE(PlayerPrefs::HasKey(key)) << key;
  EXPECT_FALSE(PlayerPrefs::HasKey("missing"));

  // A later Set of another type replaces the key's type.
  PlayerPrefs::SetInt("s", 3);
  EXPECT_EQ(PlayerPrefs::GetInt("s"), 3);
  EXPECT_EQ(PlayerPrefs::GetString("s", "fb"), "fb");
}

TEST_F(PlayerPrefsTest, MissingFileIsAnEmptyStoreAndNothingIsWrittenUntilAChange) {
  EXPECT_FALSE(PlayerPrefs::HasKey("AppMode"));
  EXPECT_EQ(PlayerPrefs::GetString("AppMode", "Release"), "Release");
  // Saving with no pending change succeeds without creating the file; the reads above must not
  // count as changes.
  EXPECT_TRUE(PlayerPrefs::Save());
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(PlayerPrefsTest, SaveWritesOnlyWhenSomethingChanged) {
  PlayerPrefs::SetInt("Log", 1);
  ASSERT_TRUE(PlayerPrefs::Save());
  // Another writer changes the file; an unchanged store must not write its stale copy over it.
  const std::string external = R"({"Log": {"t": "i", "v": 0}})";
  WriteFile(File(), external);
  EXPECT_TRUE(PlayerPrefs::Save());
  EXPECT_EQ(ReadFile(File()), external);
}

TEST_F(PlayerPrefsTest, SaveReplacesTheFileAndLeavesNoTemporaryFile) {
  PlayerPrefs::SetString("a", "1");
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::SetString("a", "2");
  ASSERT_TRUE(PlayerPrefs::Save());
  // Comparing the whole listing catches a leftover temporary file whatever its name is.
  EXPECT_EQ(FolderEntries(File().parent_path()), std::vector<std::string>{"PlayerPrefs.json"});
  EXPECT_NE(ReadFile(File()).find("\"2\""), std::string::npos);
}

TEST_F(PlayerPrefsTest, FailedSaveReportsFalseKeepsValuesAndTriesAgain) {
  PlayerPrefs::SetInt("KeyPlayerCoinNum", 40);
  // A non-empty folder appears where the file should be: the rename into place cannot succeed.
  fs::create_directories(File() / "in-the-way");
  EXPECT_FALSE(PlayerPrefs::Save());
  EXPECT_FALSE(Errors().empty());
  // The blocking folder carries the file's own name, so a single entry here means the failed
  // attempt removed its temporary file.
  EXPECT_EQ(FolderEntries(File().parent_path()), std::vector<std::string>{"PlayerPrefs.json"});
  EXPECT_EQ(PlayerPrefs::GetInt("KeyPlayerCoinNum"), 40);

  fs::remove_all(File());
  // No value is set between the two saves, so the pending change has to outlive the failure. If
  // the failed Save cleared it, this call would return true without writing, and the Reload would
  // lose the 40.
  EXPECT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt("KeyPlayerCoinNum"), 40);
}

TEST_F(PlayerPrefsTest, CorruptFileIsKeptAsideAndTheStoreStartsEmpty) {
  // The text breaks off inside a string value, as a half-written file would.
  const std::string garbage = "{\"AppMode\": {\"t\": \"s\", \"v\": \"Rel";
  WriteFile(File(), garbage);
  EXPECT_EQ(PlayerPrefs::GetString("AppMode", "fallback"), "fallback");
  EXPECT_FALSE(Errors().empty());
  const fs::path aside = File().string() + ".corrupt-1";
  EXPECT_EQ(ReadFile(aside), garbage);
  // The bad file was moved, not copied: its text is under the new name and the old name is free
  // for the next Save.
  EXPECT_FALSE(fs::exists(File()));

  PlayerPrefs::SetString("AppMode", "QA");
  ASSERT_TRUE(PlayerPrefs::Save());
  // Saving new values must leave the kept copy of the bad text alone.
  EXPECT_EQ(ReadFile(aside), garbage);

  // A second bad file takes the next free number.
  WriteFile(File(), "not json");
  PlayerPrefs::Reload();
  EXPECT_FALSE(PlayerPrefs::HasKey("AppMode"));
  EXPECT_EQ(ReadFile(File().string() + ".corrupt-2"), "not json");
  EXPECT_EQ(ReadFile(aside), garbage);
}

TEST_F(PlayerPrefsTest, UnreadableEntriesAreLeftOutButTheFileIsCopiedAside) {
  const std::string text = R"({"good": {"t": "i", "v": 7}, "bad": {"t": "i", "v": "seven"}})";
  WriteFile(File(), text);
  EXPECT_EQ(PlayerPrefs::GetInt("good"), 7);
  EXPECT_FALSE(PlayerPrefs::HasKey("bad"));
  // Two errors are expected for one bad entry, and the first of them names its key.
  ASSERT_EQ(Errors().size(), 2u);
  EXPECT_NE(Errors()[0].find("\"bad\""), std::string::npos);
  EXPECT_EQ(ReadFile(File().string() + ".corrupt-1"), text);
  // Unlike a file that is corrupt as a whole, this one stays in place and a copy goes aside,
  // because its good entries are still in use.
  EXPECT_EQ(ReadFile(File()), text);
}

TEST_F(PlayerPrefsTest, AFileThatCannotBeReadIsNeverOverwritten) {
  // Something in the file's place that cannot be read (here a folder): whatever it holds must
  // survive every Save.
  fs::create_directories(File() / "someone's data");
  PlayerPrefs::SetInt("KeySoundOpen", 0);
  // The store could not load what is there, so Save has to refuse rather than replace it.
  EXPECT_FALSE(PlayerPrefs::Save());
  EXPECT_TRUE(fs::exists(File() / "someone's data"));
  EXPECT_FALSE(Errors().empty());
  EXPECT_EQ(PlayerPrefs::GetInt("KeySoundOpen", 1), 0);  // the store still works in memory

  // Once the file is readable again, a Reload lets saving resume.
  fs::remove_all(File());
  PlayerPrefs::Reload();
  // Reload drops unsaved values, so the value is set again. Otherwise the Save below would have
  // nothing to write and would succeed without testing anything.
  PlayerPrefs::SetInt("KeySoundOpen", 0);
  EXPECT_TRUE(PlayerPrefs::Save());
}

TEST_F(PlayerPrefsTest, ReloadSeesAFileWrittenByAnotherProcess) {
  PlayerPrefs::SetInt("Shared", 1);
  ASSERT_TRUE(PlayerPrefs::Save());

  // The child starts with a copy of this process's memory, including the data root and the loaded
  // store, so both processes use the same file but change separate maps.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The other process: its own copy of the store, changed and saved.
    PlayerPrefs::Reload();
    PlayerPrefs::SetInt("Shared", 2);
    PlayerPrefs::SetString("FromChild", "yes");
    // _exit ends the child at once, without running exit handlers or returning into the test
    // runner, which would otherwise carry on in two processes. The exit code carries the result of
    // Save back to the parent.
    _exit(PlayerPrefs::Save() ? 0 : 1);
  }
  int status = 0;
  // Waiting here guarantees that the child's Save is over before the parent looks. WEXITSTATUS has
  // a meaning only after WIFEXITED holds, hence the order in the next check.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  EXPECT_EQ(PlayerPrefs::GetInt("Shared"), 1);  // the in-memory copy until told otherwise
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt("Shared"), 2);
  EXPECT_EQ(PlayerPrefs::GetString("FromChild"), "yes");
}

TEST_F(PlayerPrefsTest, ReloadDropsUnsavedChanges) {
  PlayerPrefs::SetInt("kept", 1);
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::SetInt("kept", 2);
  PlayerPrefs::SetInt("unsaved", 3);
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt("kept"), 1);
  EXPECT_FALSE(PlayerPrefs::HasKey("unsaved"));
}

TEST_F(PlayerPrefsTest, DeletionsReachTheFile) {
  PlayerPrefs::SetInt("a", 1);
  PlayerPrefs::SetInt("b", 2);
  ASSERT_TRUE(PlayerPrefs::Save());

  PlayerPrefs::DeleteKey("a");
  // Deleting a key that does not exist is allowed and must not disturb the pending deletion of
  // "a".
  PlayerPrefs::DeleteKey("never there");
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Reload();
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);

  // Cleared from a fresh start (nothing in memory yet) must still empty the file.
  PlayerPrefs::Reload();
  // DeleteAll has to count as a change even if no entry has been loaded yet. Judged by an empty
  // map in memory alone, Save would skip the write and "b" would come back from the file.
  PlayerPrefs::DeleteAll();
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Reload();
  EXPECT_FALSE(PlayerPrefs::HasKey("b"));
  EXPECT_EQ(ReadFile(File()), "{}\n");
}

TEST_F(PlayerPrefsTest, MovingTheDataRootSavesPendingValuesToTheOldFile) {
  PlayerPrefs::SetString("where", "first");
  const fs::path first_file = File();
  testing_support::TempDir second;
  // Save is not called in this test: changing the root is what writes the pending value, and it
  // must go to the file under the old root before the new one takes effect.
  Application::SetDataRoot(second.Path());
  EXPECT_FALSE(PlayerPrefs::HasKey("where"));

  Application::SetDataRoot(temp_.Path());
  // Reload makes sure the value is read from the first file and not from anything still in memory.
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetString("where"), "first");
  EXPECT_EQ(fs::path(PlayerPrefs::FilePath()), first_file);
}

TEST_F(PlayerPrefsTest, ResetForTestsDropsTheStore) {
  PlayerPrefs::SetInt("x", 1);
  // The same root is set again afterwards, so if the reset had saved "x", the key would be read
  // back from the file. Pending values are dropped, not written.
  Application::ResetForTests();
  Application::SetDataRoot(temp_.Path());
  EXPECT_FALSE(PlayerPrefs::HasKey("x"));
}

TEST_F(PlayerPrefsTest, LogHandlersMayReadTheStoreWhileItLogs) {
  // The store logs a corrupt file; handlers on this thread and the main-thread path read the store
  // from inside the log call. Holding the store's lock while logging would deadlock here.
  Debug::SetMainThread();
  std::atomic<int> seen{0};
  auto threaded = Debug::AddThreadedHandler([&](const std::string&, const std::string&, LogType) {
    // The key "n" is missing, so the fallback adds 1 for each call, and a total above zero proves
    // that a handler got through its read.
    seen += PlayerPrefs::GetInt("n", 1);
  });
  auto main = Debug::AddMainThreadHandler([&](const std::string&, const std::string&, LogType) {
    PlayerPrefs::SetInt("touched", 1);
    seen += PlayerPrefs::HasKey("touched") ? 1 : 0;
  });
  WriteFile(File(), "][");
  EXPECT_EQ(PlayerPrefs::GetInt("n", 0), 0);
  // Both handlers hold references to locals of this test, so they are removed before those locals
  // go away.
  Debug::RemoveHandler(threaded);
  Debug::RemoveHandler(main);
  EXPECT_GT(seen.load(), 0);
}

// Each thread writes a key of its own, so it must read back exactly what it just set, whatever the
// others do. Saves at i = 0, 50, 100 and 150 overlap with the other threads' writes.
TEST_F(PlayerPrefsTest, ManyThreadsAtOnce) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) {
        const std::string key = "k" + std::to_string(t);
        PlayerPrefs::SetInt(key, i);
        EXPECT_EQ(PlayerPrefs::GetInt(key), i);
        if (i % 50 == 0) PlayerPrefs::Save();
      }
    });
  }
  // With the threads joined, the last Save holds each thread's final value, 199; a Save made
  // during the loop may hold older ones.
  for (auto& th : threads) th.join();
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Reload();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(PlayerPrefs::GetInt("k" + std::to_string(t)), 199);
}

}  // namespace
