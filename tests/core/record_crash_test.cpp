// A record survives its writer being killed mid-save: a child process saves two versions of a record in a
// loop and is killed with SIGKILL at random instants; the file on disk is always one of the two versions.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "core/data/record_manager.h"
#include "record_fixture.h"

namespace {

using core::RecordManager;
using core::RecordTable;

class RecordCrashTest : public coretest::RecordFixture {};

// Big enough that a save takes a while, so kills land inside writes too.
RecordTable Version(int v) {
  RecordTable t;
  for (int i = 0; i < 400; ++i) t.SetRecord("key" + std::to_string(i), std::string(40, static_cast<char>('a' + v)));
  t.SetRecord("version", v);
  return t;
}

TEST_F(RecordCrashTest, AKilledSaveLeavesTheOldOrTheNewRecord) {
  const std::string a = RecordTable::Serialize(Version(0));
  const std::string b = RecordTable::Serialize(Version(1));
  RecordManager::SaveData("Crash", Version(0));

  std::mt19937 random(12345);
  std::uniform_int_distribution<int> delay_us(0, 3000);
  for (int kill = 0; kill < 50; ++kill) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      const RecordTable versions[] = {Version(0), Version(1)};
      const char go = 1;
      if (::write(ready[1], &go, 1) != 1) ::_exit(2);
      for (int i = 0;; ++i) {
        try {
          RecordManager::SaveData("Crash", versions[i & 1]);
        } catch (...) {
          ::_exit(3);
        }
      }
    }
    ::close(ready[1]);
    char go = 0;
    ASSERT_EQ(::read(ready[0], &go, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself: " << status;

    const std::string on_disk = RecordText("Crash");
    ASSERT_TRUE(on_disk == a || on_disk == b) << "kill " << kill << ": " << on_disk.size() << " bytes";
  }
  // What the killed writers left reads back as a record.
  RecordManager::CleanCache();
  const int version = RecordManager::GetIntRecord("Crash", "version", -1);
  EXPECT_TRUE(version == 0 || version == 1);
}

}  // namespace
