#pragma once
// Application and Screen: the facts a running program asks its engine about itself: where it may write,
// where its packaged content lives, its version and name, which platform it runs on, and the few switches
// the launch sets (run in background, screen sleep, target frame rate, quit).
//
// Everything is static. The switches are meant for the main thread; the path, version and name getters
// are safe from any thread (log handlers on worker threads ask for them).

#include <filesystem>
#include <functional>
#include <string>

namespace engine {

enum class RuntimePlatform {
  LinuxPlayer,
  LinuxEditor,
  WindowsEditor,
  OSXEditor,
  WindowsPlayer,
  OSXPlayer,
  Android,
  IPhonePlayer,
};

class Application {
 public:
  // The writable root; the persistent and temporary-cache folders live under it.
  // Default: $PLANET_DATA_ROOT if set, else $XDG_DATA_HOME/planet, else ~/.local/share/planet.
  // A folder is created the first time its path is asked for.
  static void SetDataRoot(const std::filesystem::path& root);
  static std::string PersistentDataPath();  // <root>/persistent
  static std::string TemporaryCachePath();  // <root>/cache

  // The packaged content folder. Default: $PLANET_ASSETS_DIR if set, else the folder the build was
  // configured with (the source tree's assets/), else "./assets".
  static void SetAssetsRoot(const std::filesystem::path& root);
  static std::string DataPath();             // <assets>
  static std::string StreamingAssetsPath();  // <assets>/StreamingAssets

  static std::string Version();  // default "1.0.0"
  static void SetVersion(std::string v);
  static std::string ProductName();  // default "Planet"
  static void SetProductName(std::string n);

  // Settable so that the Android and iPhone branches of the system can run on a desktop and in tests.
  static RuntimePlatform Platform();  // default LinuxPlayer
  static void SetPlatform(RuntimePlatform p);
  static bool IsEditor();          // one of the *Editor platforms
  static bool IsMobilePlatform();  // Android or IPhonePlayer

  static bool IsPlaying();  // default true
  static void SetPlaying(bool playing);
  static bool RunInBackground();  // default false
  static void SetRunInBackground(bool run);
  static int TargetFrameRate();  // default -1: the platform's own rate
  static void SetTargetFrameRate(int fps);

  // Asks the loop to stop after the current frame. Safe from any thread.
  static void Quit();
  static bool QuitRequested();

  // Every fact back to its default (paths included, so the environment is read again), the quit flag
  // cleared, the screen facts reset and the player preferences' in-memory copy dropped.
  static void ResetForTests();
};

class Screen {
 public:
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;

  static int SleepTimeout();  // seconds, or NeverSleep / SystemSetting; default SystemSetting
  static void SetSleepTimeout(int timeout);

  static int Width();   // default 1080
  static int Height();  // default 1920
  static void SetSize(int width, int height);

  static float Dpi();  // default 440
  static void SetDpi(float dpi);

  // Captures the screen to an image file (its format from the extension: ".png", else JPEG) once the frame
  // being drawn is done. A front end with a screen fills the capture slot; without one nothing is captured and
  // a warning says so.
  static void CaptureScreenshot(const std::string& path);
  static std::function<void(const std::string&)>& CaptureSlot();

 private:
  friend class Application;
  static void Reset();
};

}  // namespace engine
