/*
 * Checks the process-wide application and screen settings, the folders worked out for saved data,
 * cache and assets, and the quit flag. All of this is static state, so the fixture resets it
 * around each test. The folder tests either set a root directly or change environment variables.
 * In the second case the order matters: set the variables, call ResetForTests, then read the
 * paths. Temporary folders stand in for the real data root wherever a test expects folders to be
 * created.
 */
#include "engine/base/application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "engine/base/log.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::Application;
using engine::RuntimePlatform;
using engine::Screen;

// Sets or clears an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // The old value is copied into a string, because the pointer from getenv may not survive the
  // setenv below. A null value clears the variable, while an empty string sets it to empty. Only
  // the pointer to the name is kept, so the name must outlive this object; the tests pass
  // literals.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  // Empty optional means the variable was not set before. That differs from set but empty, and the
  // destructor restores the two differently.
  std::optional<std::string> old_;
};

// Resetting before a test frees it from whatever ran earlier, and resetting after it drops roots
// that point into a deleted temporary folder. A ScopedEnv inside a test body is gone before
// TearDown, so the last reset runs with the original environment back in place.
class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override { Application::ResetForTests(); }
  void TearDown() override { Application::ResetForTests(); }
};

// The values set here differ from the defaults expected below, so a field that the reset forgets
// shows up. A new setting with a default needs a line in both halves.
TEST_F(ApplicationTest, ResetForTestsRestoresEveryDefault) {
  testing_support::TempDir temp;
  Application::SetDataRoot(temp.Path());
  Application::SetAssetsRoot(temp.Path());
  Application::SetVersion("9.9.9");
  Application::SetProductName("Other");
  Application::SetPlatform(RuntimePlatform::Android);
  Application::SetPlaying(false);
  Application::SetRunInBackground(true);
  Application::SetTargetFrameRate(30);
  Application::Quit();
  Screen::SetSleepTimeout(Screen::NeverSleep);
  Screen::SetSize(640, 480);
  Screen::SetDpi(96.0f);

  Application::ResetForTests();

  EXPECT_EQ(Application::Version(), "1.0.0");
  EXPECT_EQ(Application::ProductName(), "Planet");
  EXPECT_EQ(Application::Platform(), RuntimePlatform::LinuxPlayer);
  EXPECT_TRUE(Application::IsPlaying());
  EXPECT_FALSE(Application::RunInBackground());
  EXPECT_EQ(Application::TargetFrameRate(), -1);
  EXPECT_FALSE(Application::QuitRequested());
  EXPECT_EQ(Screen::SleepTimeout(), Screen::SystemSetting);
  EXPECT_EQ(Screen::Width(), 1080);
  EXPECT_EQ(Screen::Height(), 1920);
  EXPECT_FLOAT_EQ(Screen::Dpi(), 440.0f);
  // The default paths depend on the environment, so the test can only say that they no longer
  // point into the temporary folder.
  EXPECT_NE(Application::PersistentDataPath(), (temp.Path() / "persistent").string());
  EXPECT_NE(Application::DataPath(), temp.Path().string());
}

TEST_F(ApplicationTest, PlatformClassification) {
  struct Case {
    RuntimePlatform platform;
    bool editor;
    bool mobile;
  };
  const Case cases[] = {
      {RuntimePlatform::LinuxPlayer, false, false},   {RuntimePlatform::LinuxEditor, true, false},
      {RuntimePlatform::WindowsEditor, true, false},  {RuntimePlatform::OSXEditor, true, false},
      {RuntimePlatform::WindowsPlayer, false, false}, {RuntimePlatform::OSXPlayer, false, false},
      {RuntimePlatform::Android, false, true},        {RuntimePlatform::IPhonePlayer, false, true},
  };
  for (const auto& c : cases) {
    Application::SetPlatform(c.platform);
    EXPECT_EQ(Application::IsEditor(), c.editor) << static_cast<int>(c.platform);
    EXPECT_EQ(Application::IsMobilePlatform(), c.mobile) << static_cast<int>(c.platform);
  }
}

TEST_F(ApplicationTest, WritablePathsLiveUnderTheRootAndAreCreatedOnFirstUse) {
  testing_support::TempDir temp;
  Application::SetDataRoot(temp.Path());
  // Setting the root creates nothing; the folders appear when the getters are called.
  EXPECT_FALSE(fs::exists(temp.Path() / "persistent"));

  EXPECT_EQ(Application::PersistentDataPath(), (temp.Path() / "persistent").string());
  EXPECT_EQ(Application::TemporaryCachePath(), (temp.Path() / "cache").string());
  EXPECT_TRUE(fs::is_directory(temp.Path() / "persistent"));
  EXPECT_TRUE(fs::is_directory(temp.Path() / "cache"));
}

TEST_F(ApplicationTest, UncreatableFolderIsReportedOnceAndThePathStillGiven) {
  testing_support::TempDir temp;
  // A plain file where the root folder should be: nothing can be created below it.
  const fs::path root = temp.Path() / "blocked";
  // The temporary stream is closed at the end of this statement, so the file is on disk before the
  // root is set.
  std::ofstream(root) << "x";
  Application::SetDataRoot(root);

  int warnings = 0;
  // The handler counts only the folder warning, so other messages do not disturb the result. It
  // captures a local by reference and therefore has to be removed before the test returns.
  auto id = engine::Debug::AddThreadedHandler([&](const std::string& text, const std::string&, engine::LogType type) {
    if (type == engine::LogType::Warning && text.find("cannot create folder") != std::string::npos) ++warnings;
  });
  EXPECT_EQ(Application::PersistentDataPath(), (root / "persistent").string());
  EXPECT_EQ(Application::PersistentDataPath(), (root / "persistent").string());
  engine::Debug::RemoveHandler(id);
  EXPECT_EQ(warnings, 1);
}

TEST_F(ApplicationTest, DefaultDataRootFollowsTheEnvironment) {
  testing_support::TempDir temp;
  // The table below stores c_str pointers into these strings, so they are named locals that
  // outlive it.
  const std::string own = (temp.Path() / "own").string();
  const std::string xdg = (temp.Path() / "xdg").string();
  const std::string home = (temp.Path() / "home").string();
  struct Case {
    const char* planet_root;
    const char* xdg_data_home;
    fs::path expected_root;
  };
  // The cases give the order of choice: the game's own variable, then the XDG folder, then the one
  // under HOME. An empty own variable counts as unset, and a relative XDG path is passed over in
  // favour of HOME.
  const Case cases[] = {
      {own.c_str(), xdg.c_str(), own},
      {nullptr, xdg.c_str(), fs::path(xdg) / "planet"},
      {"", xdg.c_str(), fs::path(xdg) / "planet"},
      {nullptr, nullptr, fs::path(home) / ".local" / "share" / "planet"},
      {nullptr, "relative/is/ignored", fs::path(home) / ".local" / "share" / "planet"},
  };
  ScopedEnv home_env("HOME", home.c_str());
  for (const auto& c : cases) {
    ScopedEnv root_env("PLANET_DATA_ROOT", c.planet_root);
    ScopedEnv xdg_env("XDG_DATA_HOME", c.xdg_data_home);
    // The reset comes after both variables are set, so the default root is worked out from this
    // case and not from the one before.
    Application::ResetForTests();
    EXPECT_EQ(Application::PersistentDataPath(), (c.expected_root / "persistent").string());
    EXPECT_EQ(Application::TemporaryCachePath(), (c.expected_root / "cache").string());
  }
}

TEST_F(ApplicationTest, AssetPaths) {
  {
    ScopedEnv env("PLANET_ASSETS_DIR", nullptr);
    Application::ResetForTests();
    // Built in: the source tree's assets folder.
    const fs::path built_in = Application::DataPath();
    EXPECT_TRUE(built_in.is_absolute());
    EXPECT_EQ(built_in.filename(), "assets");
    // The exact location can be compared only when the test run provides the source folder;
    // otherwise the checks above have to do.
    if (const char* source = std::getenv("PLANET_SOURCE_DIR")) {
      EXPECT_EQ(built_in, fs::path(source) / "assets");
    }
  }
  {
    ScopedEnv env("PLANET_ASSETS_DIR", "/opt/game/content");
    Application::ResetForTests();
    EXPECT_EQ(Application::DataPath(), "/opt/game/content");
    EXPECT_EQ(Application::StreamingAssetsPath(), "/opt/game/content/StreamingAssets");
  }
  // An explicit root replaces the default, and the streaming folder follows it.
  Application::SetAssetsRoot("/srv/packaged");
  EXPECT_EQ(Application::DataPath(), "/srv/packaged");
  EXPECT_EQ(Application::StreamingAssetsPath(), "/srv/packaged/StreamingAssets");
}

TEST_F(ApplicationTest, QuitFromAnotherThreadIsSeen) {
  EXPECT_FALSE(Application::QuitRequested());
  // Joining first makes the write in the other thread happen before the read below, so the result
  // does not depend on timing.
  std::thread([] { Application::Quit(); }).join();
  EXPECT_TRUE(Application::QuitRequested());
}

}  // namespace
