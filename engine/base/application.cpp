/*
 * Holds the process-wide facts behind Application and Screen in three function-local statics.
 * Paths and names sit behind one mutex, while the switches and screen values are separate atomics
 * read without it. A root that nobody has set is worked out from the environment on first request
 * and then kept until it is set or reset. The persistent and cache folders follow the data root
 * and are created when their path is first asked for.
 */
#include "engine/base/application.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>

#include "engine/base/log.h"
#include "engine/base/player_prefs.h"

#ifndef PLANET_DEFAULT_ASSETS_DIR
#define PLANET_DEFAULT_ASSETS_DIR ""
#endif

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDefaultVersion = "1.0.0";
constexpr std::string_view kDefaultProductName = "Planet";

// A folder we hand out and create on first use. `tried` is set before the attempt so that a failure
// is reported once, and a log handler that asks for the same path cannot recurse into the attempt.
struct OwnedFolder {
  // Filled together with data_root, so it is empty only while no data root has been chosen.
  fs::path path;
  bool tried = false;
};

// Cold facts, behind one lock because paths and names are read from any thread.
struct Facts {
  std::mutex lock;  // guards every field below
  std::optional<fs::path> data_root;    // empty: the default, resolved on first use
  std::optional<fs::path> assets_root;  // likewise
  OwnedFolder persistent;
  OwnedFolder cache;
  std::string version{kDefaultVersion};
  std::string product_name{kDefaultProductName};
};

// Hot switches, read every frame and from other threads.
struct Switches {
  // These starting values are repeated in ResetForTests, and those of ScreenFacts in
  // Screen::Reset; change both places together.
  std::atomic<RuntimePlatform> platform{RuntimePlatform::LinuxPlayer};
  std::atomic<bool> playing{true};
  std::atomic<bool> run_in_background{false};
  std::atomic<int> target_frame_rate{-1};
  std::atomic<bool> quit_requested{false};
};

struct ScreenFacts {
  std::atomic<int> sleep_timeout{Screen::SystemSetting};
  std::atomic<int> width{1080};
  std::atomic<int> height{1920};
  std::atomic<float> dpi{440.0f};
};

// Built on the first call, which the language makes thread-safe, so code that runs during static
// initialisation can use it too.
Facts& TheFacts() {
  static Facts facts;
  return facts;
}

Switches& TheSwitches() {
  static Switches switches;
  return switches;
}

ScreenFacts& TheScreen() {
  static ScreenFacts screen;
  return screen;
}

// A variable that is set but empty counts as unset, so the callers fall through to their next
// choice.
std::optional<fs::path> EnvPath(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return fs::path(value);
}

fs::path DefaultDataRoot() {
  if (auto root = EnvPath("PLANET_DATA_ROOT")) return *root;
  // A relative XDG_DATA_HOME is invalid by that convention and is ignored.
  if (auto xdg = EnvPath("XDG_DATA_HOME"); xdg && xdg->is_absolute()) return *xdg / "planet";
  if (auto home = EnvPath("HOME")) return *home / ".local" / "share" / "planet";
  // With no usable variable the root is relative, so it depends on the working directory of the
  // process.
  return fs::path("planet-data");
}

fs::path DefaultAssetsRoot() {
  if (auto root = EnvPath("PLANET_ASSETS_DIR")) return *root;
  constexpr std::string_view built_in = PLANET_DEFAULT_ASSETS_DIR;
  if (!built_in.empty()) return fs::path(built_in);
  return fs::path("assets");
}

// Call with the facts' lock held.
const fs::path& DataRootLocked(Facts& f) {
  // All three fields change together here and in SetDataRoot, so a set data_root means both folder
  // paths are set too. Assigning a fresh OwnedFolder also puts `tried` back to false.
  if (!f.data_root) {
    f.data_root = DefaultDataRoot();
    f.persistent = {*f.data_root / "persistent"};
    f.cache = {*f.data_root / "cache"};
  }
  return *f.data_root;
}

// Also needs the lock held. The reference points into the facts, so callers copy or build their
// string before the lock is released.
const fs::path& AssetsRootLocked(Facts& f) {
  if (!f.assets_root) f.assets_root = DefaultAssetsRoot();
  return *f.assets_root;
}

// Returns the folder's path, creating it the first time. The warning is logged after the lock is
// released: a log handler may well ask for a path itself.
std::string OwnedFolderPath(OwnedFolder Facts::*which) {
  auto& f = TheFacts();
  std::string path;
  std::string failure;
  {
    std::lock_guard guard(f.lock);
    // Must come before the folder is used: until a root is chosen, its path is empty.
    DataRootLocked(f);
    OwnedFolder& folder = f.*which;
    // Copied under the lock, because another thread may change the root as soon as it is released.
    path = folder.path.string();
    // One attempt per root: after a failure, later calls still return the path but neither try
    // again nor warn.
    if (!folder.tried) {
      folder.tried = true;
      std::error_code ec;
      // The error_code form reports a failed creation through ec instead of throwing. A folder
      // that already exists is no error.
      fs::create_directories(folder.path, ec);
      if (ec) failure = ec.message();
    }
  }
  if (!failure.empty()) Debug::LogWarning("Application: cannot create folder " + path + ": " + failure);
  return path;
}

}  // namespace

void Application::SetDataRoot(const std::filesystem::path& root) {
  auto& f = TheFacts();
  std::lock_guard guard(f.lock);
  // Creates nothing yet. The new folders start untried, so the next request for each path creates
  // it under this root, while strings handed out earlier keep the old one. Setting a root also
  // keeps the environment from being consulted.
  f.data_root = root;
  f.persistent = {root / "persistent"};
  f.cache = {root / "cache"};
}

std::string Application::PersistentDataPath() { return OwnedFolderPath(&Facts::persistent); }
std::string Application::TemporaryCachePath() { return OwnedFolderPath(&Facts::cache); }

void Application::SetAssetsRoot(const std::filesystem::path& root) {
  auto& f = TheFacts();
  std::lock_guard guard(f.lock);
  f.assets_root = root;
}

std::string Application::DataPath() {
  auto& f = TheFacts();
  std::lock_guard guard(f.lock);
  return AssetsRootLocked(f).string();
}

std::string Application::StreamingAssetsPath() {
  auto& f = TheFacts();
  std::lock_guard guard(f.lock);
  // Unlike the data folders, asset folders are only named here and never created.
  return (AssetsRootLocked(f) / "StreamingAssets").string();
}

std::string Application::Version() {
  auto& f = TheFacts();
  std::lock_guard guard(f.lock);
  return f.version;
}

void Application::SetVersion(std::string v) {
  auto& f = TheFacts();
  std::lock_guard guard(f.lock);
  f.version = std::move(v);
}

std::string Application::ProductName() {
  auto& f = TheFacts();
  std::lock_guard guard(f.lock);
  return f.product_name;
}

void Application::SetProductName(std::string n) {
  auto& f = TheFacts();
  std::lock_guard guard(f.lock);
  f.product_name = std::move(n);
}

RuntimePlatform Application::Platform() { return TheSwitches().platform; }
void Application::SetPlatform(RuntimePlatform p) { TheSwitches().platform = p; }

bool Application::IsEditor() {
  switch (Platform()) {
    case RuntimePlatform::LinuxEditor:
    case RuntimePlatform::WindowsEditor:
    case RuntimePlatform::OSXEditor:
      return true;
    default:
      return false;
  }
}

bool Application::IsMobilePlatform() {
  // Read once, so both comparisons see the same value even if another thread changes the platform
  // between them.
  const RuntimePlatform p = Platform();
  return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}

bool Application::IsPlaying() { return TheSwitches().playing; }
void Application::SetPlaying(bool playing) { TheSwitches().playing = playing; }
bool Application::RunInBackground() { return TheSwitches().run_in_background; }
void Application::SetRunInBackground(bool run) { TheSwitches().run_in_background = run; }
int Application::TargetFrameRate() { return TheSwitches().target_frame_rate; }
void Application::SetTargetFrameRate(int fps) { TheSwitches().target_frame_rate = fps; }
// Only raises a flag: the loop has to poll QuitRequested. The flag stays up until ResetForTests
// clears it.
void Application::Quit() { TheSwitches().quit_requested = true; }
bool Application::QuitRequested() { return TheSwitches().quit_requested; }

void Application::ResetForTests() {
  {
    auto& f = TheFacts();
    // The lock covers this block only. The mutex is not recursive, so the calls into Screen and
    // PlayerPrefs come after it is released, when code that asks for a path can take it again.
    std::lock_guard guard(f.lock);
    f.data_root.reset();
    f.assets_root.reset();
    // Clearing these is tidy rather than essential: with data_root empty, DataRootLocked fills
    // both in again before they are used.
    f.persistent = {};
    f.cache = {};
    f.version = kDefaultVersion;
    f.product_name = kDefaultProductName;
  }
  auto& s = TheSwitches();
  s.platform = RuntimePlatform::LinuxPlayer;
  s.playing = true;
  s.run_in_background = false;
  s.target_frame_rate = -1;
  s.quit_requested = false;
  Screen::Reset();
  // The preferences belong to the old root; the next access reads the file under the new one.
  PlayerPrefs::Reload();
}

int Screen::SleepTimeout() { return TheScreen().sleep_timeout; }
void Screen::SetSleepTimeout(int timeout) { TheScreen().sleep_timeout = timeout; }
int Screen::Width() { return TheScreen().width; }
int Screen::Height() { return TheScreen().height; }

void Screen::SetSize(int width, int height) {
  TheScreen().width = width;
  TheScreen().height = height;
}

float Screen::Dpi() { return TheScreen().dpi; }
void Screen::SetDpi(float dpi) { TheScreen().dpi = dpi; }

// Returned by reference so a front end can assign its capture function or clear it. The slot has
// no lock of its own.
std::function<void(const std::string&)>& Screen::CaptureSlot() {
  static std::function<void(const std::string&)> slot;
  return slot;
}

void Screen::CaptureScreenshot(const std::string& path) {
  // An empty std::function tests false, so with no front end installed the request ends in the
  // warning below instead of a bad_function_call.
  if (const auto& slot = CaptureSlot()) {
    slot(path);
    return;
  }
  Debug::LogWarning("Screen: no screen to capture to " + path);
}

// Restores the values only; a capture function already installed stays in its slot.
void Screen::Reset() {
  auto& s = TheScreen();
  s.sleep_timeout = SystemSetting;
  s.width = 1080;
  s.height = 1920;
  s.dpi = 440.0f;
}

}  // namespace engine
