// The engine log switch and the log file: file names, entry forms, listing, failures and threads.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "diag_fixture.h"
#include "platform/device_facts.h"

namespace {

using diag::Log;
using diag::LogOutPutThread;
using engine::LogType;
namespace fs = std::filesystem;

class LogFileTest : public testing_support::DiagFixture {
 protected:
  // The override is static, so it is dropped here; otherwise a device identifier set by one test
  // would end up in the next test's file names.
  ~LogFileTest() override { platform::DeviceFacts::Override(std::nullopt); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A regular expression for the time at the head of an entry, such as 2026/12/17 09:05:03. It
  // fixes the layout of the digits, not their values.
  static std::string Stamp() { return "\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}"; }
};

TEST_F(LogFileTest, SwitchedOffTheLoggerIsSilentAndNoFileIsMade) {
  Log::Init(false);
  EXPECT_FALSE(engine::Debug::Enabled());
  engine::Debug::LogError("dropped");
  EXPECT_FALSE(log.Contains("dropped"));
  // Looked up with fs::exists because GetLogFileNameList would create the folder itself.
  EXPECT_FALSE(fs::exists(LogOutPutThread::Directory()));
  EXPECT_FALSE(Log::Writer().IsOpen());
}

TEST_F(LogFileTest, TheFileIsNamedAfterProductDeviceAndLocalTime) {
  auto facts = platform::DeviceFacts::Current();
  // Characters unfit for a file name become underscores one by one: "../dev/ice" turns into
  // "___dev_ice", which after the separator gives the four underscores in the expected name.
  facts.unique_identifier = "../dev/ice";
  platform::DeviceFacts::Override(facts);
  engine::Application::SetProductName("Planet");
  std::tm when{};
  // std::tm counts years from 1900 and months from 0, so month 11 is December and the name carries
  // 20261217.
  when.tm_year = 2026 - 1900;
  when.tm_mon = 11;
  when.tm_mday = 17;
  when.tm_hour = 9;
  when.tm_min = 5;
  when.tm_sec = 3;
  // A negative value lets mktime decide on daylight saving for that date; a wrong fixed value
  // could move the hour in the name.
  when.tm_isdst = -1;
  EXPECT_EQ(LogOutPutThread::FileNameAt(std::mktime(&when)), "Planet_Android____dev_ice_20261217#09_05_03");
  EXPECT_EQ(LogOutPutThread::GetPath("x"), engine::Application::PersistentDataPath() + "/Log/x.txt");
}

TEST_F(LogFileTest, EntriesTakeTheFormOfTheirKind) {
  Log::Init(true);
  ASSERT_TRUE(Log::Writer().IsOpen());
  const std::string path = Log::Writer().CurrentPath();
  EXPECT_TRUE(std::regex_match(fs::path(path).filename().string(),
                               std::regex("Planet_Android_.*_\\d{8}#\\d{2}_\\d{2}_\\d{2}\\.txt")));
  engine::Debug::LogWarning("careful");
  engine::Debug::Write(LogType::Error, "broken", "at A()\nat B()");
  engine::Debug::Write(LogType::Log, "fine", "not written");
  Log::OnApplicationQuit();
  engine::Debug::Log("after quit");
  const std::string rule(117, '-');
  // The ruled lines belong to the error, one before and one after it, and its stack follows an
  // empty line. The warning and the plain entry take one line each, and the stack given with
  // "fine" is left out. As the whole text must match, "after quit" must be missing too.
  const std::regex expected(Stamp() + "\tcareful\n" + rule + "\n" + Stamp() + "\tbroken\n\nat A\\(\\)\nat B\\(\\)\n" +
                            rule + "\n" + Stamp() + "\tfine\n");
  const std::string text = Read(path);
  EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST_F(LogFileTest, StoredLogsAreListedByNameAndRead) {
  EXPECT_TRUE(LogOutPutThread::GetLogFileNameList().empty());
  EXPECT_TRUE(fs::is_directory(LogOutPutThread::Directory()));  // made by the listing
  std::ofstream(LogOutPutThread::GetPath("X")) << "kept";
  std::ofstream(LogOutPutThread::Directory() + "/X.log") << "other";
  EXPECT_EQ(LogOutPutThread::GetLogFileNameList(), std::vector<std::string>{"X"});
  EXPECT_EQ(LogOutPutThread::LoadLogContent("X"), "kept");
  EXPECT_EQ(LogOutPutThread::LoadLogContent("missing"), "");
}

TEST_F(LogFileTest, TwoStartsInOneSecondKeepBothFiles) {
  Log::Writer().Init();
  const std::string first = Log::Writer().CurrentPath();
  Log::Writer().Log({"first run", "", LogType::Log});
  // Names resolve to whole seconds, so this start would normally arrive at the name already in
  // use; it has to take another path and leave the first file's content in place.
  Log::Writer().Init();
  const std::string second = Log::Writer().CurrentPath();
  Log::Writer().Close();
  EXPECT_NE(first, second);
  EXPECT_NE(Read(first).find("first run"), std::string::npos);
}

TEST_F(LogFileTest, AFailingWriteClosesTheFileAndIsReportedOnce) {
  // /dev/full is a Linux device that opens normally but fails writes with "no space left", which
  // is how the write error is produced.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Log::Init(true);
  ASSERT_TRUE(Log::Writer().Open("/dev/full"));
  engine::Debug::Log("into a full disk");  // must neither deadlock nor recurse
  EXPECT_FALSE(Log::Writer().IsOpen());
  EXPECT_EQ(log.CountStartingWith("LogOutPutThread write failed"), 1u);
  engine::Debug::Log("dropped quietly");
  EXPECT_EQ(log.CountStartingWith("LogOutPutThread write failed"), 1u);
}

TEST_F(LogFileTest, AFileThatCannotBeOpenedIsLoggedAndLinesAreDropped) {
  // A plain file named Log occupies the folder's path, so the folder cannot be created and opening
  // the log must fail.
  std::ofstream(engine::Application::PersistentDataPath() + "/Log") << "a file where the folder should be";
  Log::Init(true);
  EXPECT_FALSE(Log::Writer().IsOpen());
  EXPECT_EQ(log.CountStartingWith("LogOutPutThread Init Exception:"), 1u);
  engine::Debug::Log("nowhere to go");
}

TEST_F(LogFileTest, EntriesFromManyThreadsStayWhole) {
  Log::Init(true);
  Log::Init(true);  // a second start opens a new file but subscribes once
  const std::string path = Log::Writer().CurrentPath();
  {
    // The jthreads join when this vector is destroyed, so the inner scope ends after the last
    // write and the quit below cannot cut entries off.
    std::vector<std::jthread> writers;
    for (int t = 0; t < 4; ++t)
      writers.emplace_back([t] {
        for (int i = 0; i < 50; ++i) engine::Debug::Write(LogType::Error, "e" + std::to_string(t), "stack");
      });
  }
  Log::OnApplicationQuit();
  const std::string text = Read(path);
  const std::string rule(117, '-');
  std::size_t entries = 0, at = 0;
  const std::regex entry(rule + "\n" + Stamp() + "\te\\d\n\nstack\n" + rule + "\n");
  std::smatch m;
  std::string rest = text;
  // match_continuous ties each match to the start of the remaining text, so a torn or interleaved
  // entry ends the loop early. Four threads with 50 lines each give 200 entries; a doubled
  // subscription would give more.
  while (std::regex_search(rest, m, entry, std::regex_constants::match_continuous)) {
    ++entries;
    rest = m.suffix();
  }
  (void)at;
  EXPECT_EQ(entries, 200u);
  EXPECT_TRUE(rest.empty());
}

}  // namespace
