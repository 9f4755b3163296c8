/*
 * Covers the small device helpers: vibration, the memory record, the clipboard, the system
 * information and their registration. Most of them keep their state in statics, so the fixture
 * resets the memory record, its path and the device facts around each test. Helpers that go
 * through Java need Start first, and two tests show what happens without it. The memory tests read
 * files or single lines instead and need no launch.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/device_facts.h"
#include "sdk/device_services.h"
#include "sdk/memory_info.h"
#include "sdk_fixture.h"

namespace {

using sdk::MemoryInfo;
using sdk::VibrateManager;

class DeviceServicesTest : public testing_support::SdkFixture {
 protected:
  // The path is a static that tests point at their own files. It is saved here and put back by the
  // destructor so that later tests do not read a fixture.
  DeviceServicesTest() {
    MemoryInfo::minf = {};
    saved_path = MemoryInfo::MeminfoPath();
  }
  ~DeviceServicesTest() override {
    MemoryInfo::MeminfoPath() = saved_path;
    MemoryInfo::minf = {};
    platform::DeviceFacts::Override(std::nullopt);
  }
  // Without the environment variable the path is relative to the working directory, so the tests
  // must then run from the source root.
  static std::string Fixture(const char* name) {
    const char* root = std::getenv("PLANET_SOURCE_DIR");
    return std::string(root ? root : ".") + "/tests/sdk/fixtures/" + name;
  }
  std::string saved_path;
};

// The switch is asked when a vibration is requested, and a closed one means that no timer is even
// created.
TEST_F(DeviceServicesTest, VibrationObeysTheSwitch) {
  Start(core::AppMode::Release);
  bool open = false;
  VibrateManager::VibrateSwitch() = [&] { return open; };
  VibrateManager::VibrateOneShot();
  VibrateManager::StartVibrate();
  EXPECT_EQ(platform::Handheld::VibrationCount(), 0);
  EXPECT_FALSE(core::Timer::GetIsExistTimer("Vibrate"));

  open = true;
  VibrateManager::VibrateOneShot();
  EXPECT_EQ(platform::Handheld::VibrationCount(), 1);
  VibrateManager::StartVibrate();
  VibrateManager::StartVibrate();  // every call adds one more timer
  Frames(4, 0.1f);
  EXPECT_EQ(platform::Handheld::VibrationCount(), 1);  // the first pulse comes after half a second
  Frames(2, 0.1f);
  // Two timers of half a second are running. At 0.4 seconds neither has fired, and at 0.6 both
  // have, which takes the count from 1 to 3.
  EXPECT_EQ(platform::Handheld::VibrationCount(), 3);

  open = false;  // the switch no longer stops running timers; StopVibrate does, whatever it says
  VibrateManager::StopVibrate();
  EXPECT_FALSE(core::Timer::GetIsExistTimer("Vibrate"));
  // Two seconds would be enough for several more pulses, so the unchanged count shows that one
  // StopVibrate removed both timers.
  Frames(20, 0.1f);
  EXPECT_EQ(platform::Handheld::VibrationCount(), 3);
  VibrateManager::StopVibrate();  // none left: nothing happens
}

TEST_F(DeviceServicesTest, VibrationIsOnUntilTheGameFillsItsSwitch) {
  VibrateManager::VibrateOneShot();
  EXPECT_EQ(platform::Handheld::VibrationCount(), 1);
}

// The file gives kB and the record holds bytes, hence the factor 1024 throughout. For example,
// 2048 kB in total less 1024 kB available gives 1048576 bytes in use.
TEST_F(DeviceServicesTest, MeminfoFixtureFillsTheRecord) {
  MemoryInfo::MeminfoPath() = Fixture("meminfo");
  ASSERT_TRUE(MemoryInfo::GetMemoryInfo());
  const auto& m = MemoryInfo::minf;
  EXPECT_EQ(m.memtotal, 2048 * 1024);
  EXPECT_EQ(m.memfree, 512 * 1024);
  EXPECT_EQ(m.memavailable, 1024 * 1024);
  EXPECT_EQ(m.cached, 64 * 1024);  // SwapCached (0 kB) leaves it alone
  EXPECT_EQ(m.swapcached, 0);
  EXPECT_EQ(m.swaptotal, 4096 * 1024);
  EXPECT_EQ(m.swapfree, 4000 * 1024);
  // The plain totals, not the (anon) and (file) lines that follow them.
  EXPECT_EQ(m.active, 300 * 1024);
  EXPECT_EQ(m.inactive, 200 * 1024);
  EXPECT_EQ(m.memused, (2048 - 1024) * 1024);  // total less available
  EXPECT_TRUE(log.Errors().empty());
}

// A key must match as a whole name, though letter case and blanks around it do not matter:
// "SwapCached" must not fill cached, nor "Active(anon)" active. A line fails only if its key is
// known and its number cannot be read, which includes one too large for 64 bits. An unknown key
// such as Buffers is passed over as a success.
TEST_F(DeviceServicesTest, MeminfoLines) {
  using sdk::meminf;
  struct Case {
    const char* line;
    std::int64_t meminf::*field;
    std::int64_t expected;
    bool ok;
  };
  const Case cases[] = {
      {"MemTotal:  2048 kB", &meminf::memtotal, 2048 * 1024, true},
      {"  memtotal : 7 KB", &meminf::memtotal, 7 * 1024, true},
      {"Cached: 64 kB", &meminf::cached, 64 * 1024, true},
      {"SwapCached: 5 kB", &meminf::cached, 0, true},
      {"SwapCached: 5 kB", &meminf::swapcached, 5 * 1024, true},
      {"Inactive: 9 kB", &meminf::active, 0, true},
      {"Active(anon): 9 kB", &meminf::active, 0, true},
      {"MemFree: none", &meminf::memfree, 0, false},
      {"MemFree: 99999999999999999999999 kB", &meminf::memfree, 0, false},
      {"Buffers: 16 kB", &meminf::memfree, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A new record for each row, so that an expected 0 means the field was left alone.
    meminf m;
    EXPECT_EQ(MemoryInfo::ApplyLine(c.line, m), c.ok);
    EXPECT_EQ(m.*c.field, c.expected);
  }
}

// One bad line does not spoil the file: the call still succeeds, memtotal keeps its earlier 77,
// and the next line is read as 4096 bytes.
TEST_F(DeviceServicesTest, BadMeminfoLinesAreSkippedWithAWarning) {
  const std::string path = dir.Path().string() + "/meminfo";
  std::ofstream(path) << "MemTotal: lots\nMemFree: 4 kB\n";
  MemoryInfo::MeminfoPath() = path;
  MemoryInfo::minf.memtotal = 77;
  ASSERT_TRUE(MemoryInfo::GetMemoryInfo());
  EXPECT_EQ(MemoryInfo::minf.memtotal, 77);
  EXPECT_EQ(MemoryInfo::minf.memfree, 4 * 1024);
  EXPECT_EQ(log.Of(engine::LogType::Warning).size(), 1u);
}

TEST_F(DeviceServicesTest, MissingMeminfoKeepsTheRecord) {
  MemoryInfo::MeminfoPath() = dir.Path().string() + "/absent";
  MemoryInfo::minf.memtotal = 5;
  EXPECT_FALSE(MemoryInfo::GetMemoryInfo());
  EXPECT_EQ(MemoryInfo::minf.memtotal, 5);
}

// The limits on iPhone step up at 2^29, 2^30 and 2^31 bytes, and each boundary belongs to the
// higher step: 536870911 gives 225, one byte more gives 545. The other platforms tested answer -1
// whatever the total.
TEST_F(DeviceServicesTest, MemoryLimitByPlatform) {
  struct Case {
    engine::RuntimePlatform platform;
    std::int64_t total;
    float limit;
  };
  using P = engine::RuntimePlatform;
  const Case cases[] = {
      {P::IPhonePlayer, 0, 225},          {P::IPhonePlayer, 536870911, 225},  {P::IPhonePlayer, 536870912, 545},
      {P::IPhonePlayer, 1073741823, 545}, {P::IPhonePlayer, 1073741824, 1295}, {P::IPhonePlayer, 2147483647, 1295},
      {P::IPhonePlayer, 2147483648, 1940}, {P::Android, 0, -1},              {P::Android, 2147483648, -1},
      {P::LinuxPlayer, 4294967296, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    engine::Application::SetPlatform(c.platform);
    MemoryInfo::minf.memtotal = c.total;
    EXPECT_EQ(MemoryInfo::GetMemoryLimit(), c.limit);
  }
}

TEST_F(DeviceServicesTest, GarbageCollectionAsksTheJavaRuntime) {
  EXPECT_THROW(MemoryInfo::gc_Collect(), platform::JavaException);  // no Java side installed
  Start(core::AppMode::Release);
  MemoryInfo::gc_Collect();
  EXPECT_EQ(android->GcCount(), 1);
}

TEST_F(DeviceServicesTest, ClipboardRoundTripKeepsTheTextOutOfTheLog) {
  Start(core::AppMode::Release);
  log.Clear();
  sdk::ClipboardManager::ToClipboard("1234567890");
  EXPECT_EQ(android->Clipboard(), "1234567890");
  EXPECT_EQ(sdk::ClipboardManager::GetClipboard(), "1234567890");
  ASSERT_EQ(log.Of(engine::LogType::Warning).size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this checks the prefix of
  // the warning.
  EXPECT_EQ(log.Of(engine::LogType::Warning)[0].rfind("===ToClipboard====", 0), 0u);
  EXPECT_FALSE(log.Contains("1234567890"));
}

// Two different absences: with Java present but no activity, the copy quietly leaves the clipboard
// as it was. With the whole Java side gone, reading throws.
TEST_F(DeviceServicesTest, ClipboardWithoutAnActivityCopiesNothing) {
  platform::AndroidScenario scenario;
  scenario.no_activity = true;
  scenario.clipboard = "before";
  Start(core::AppMode::Release, scenario);
  sdk::ClipboardManager::ToClipboard("after");
  EXPECT_EQ(android->Clipboard(), "before");
  android.reset();
  EXPECT_THROW(sdk::ClipboardManager::GetClipboard(), platform::JavaException);
}

TEST_F(DeviceServicesTest, SystemInformationGroups) {
  platform::DeviceFacts facts;
  facts.unique_identifier = "id-1";
  facts.memory_mb = 2048;
  platform::DeviceFacts::Override(facts);
  sdk::SystemInfoManager::Init();
  // The second Init must not append the groups again: there are still four, not eight.
  sdk::SystemInfoManager::Init();
  const auto& groups = sdk::SystemInfoManager::systemInfos;
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].second.size(), 7u);
  EXPECT_EQ(groups[1].second.size(), 4u);
  EXPECT_EQ(groups[2].second.size(), 3u);
  EXPECT_EQ(groups[3].second.size(), 4u);
  const std::string plain = sdk::SystemInfoManager::GetTxetInfo(false);
  // Each group is a title line followed by one line per entry, with a tab before the name and
  // another before the value. The text ends without a line break, and passing true wraps the
  // values in colour tags.
  EXPECT_EQ(plain.rfind("Device\n\tUniqueIdentifier\tid-1\n", 0), 0u);
  EXPECT_NE(plain.back(), '\n');
  EXPECT_NE(plain.find("\tGraphicsDeviceVersion\tNone"), std::string::npos);
  EXPECT_NE(sdk::SystemInfoManager::GetTxetInfo(true).find("\tMemory\t<color=green>2048MB</color>"), std::string::npos);
  EXPECT_EQ(sdk::SystemInfoManager::deviceUniqueIdentifier(), "id-1");
}

TEST_F(DeviceServicesTest, RegistrationFillsTheSlotAndTheLoadHook) {
  sdk::RegisterSdk();
  EXPECT_TRUE(static_cast<bool>(core::ApplicationManager::Slots().ad_manager_init));
  // The result is the number of hooks run, so registration must have added exactly one for this
  // stage. Running it is what sets isInit.
  EXPECT_EQ(engine::RunLoadHooks(engine::LoadStage::AfterFirstScene), 1);
  EXPECT_TRUE(sdk::SystemInfoManager::isInit);
}

}  // namespace
