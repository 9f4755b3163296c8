#include <dlfcn.h>

#include <filesystem>

#include "desktop_module.h"
#include "engine/base/application.h"
#include "engine/base/log.h"

namespace planet {
namespace {

// The module next to the program; loaded once and kept for the life of the process (its code may still run
// from destructors at exit).
OpenDesktopFn LoadDesktopModule(std::string& why) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path file = ec ? std::filesystem::path(kDesktopModuleFile) : self.parent_path() / kDesktopModuleFile;
  void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* text = ::dlerror();
    why = "the desktop front end could not be loaded (" + std::string(text ? text : file.string()) + ")";
    return nullptr;
  }
  auto open = reinterpret_cast<OpenDesktopFn>(::dlsym(module, kOpenDesktopSymbol));
  if (!open) why = "the desktop front end module has no entry point " + std::string(kOpenDesktopSymbol);
  return open;
}

}  // namespace

std::unique_ptr<FrontEnd> OpenFrontEnd(engine::World& world, const Options& options, std::string& error) {
  if (options.headless) {
    if (!options.screenshot.empty()) error = "--screenshot needs the window, which --headless turns off";
    return nullptr;
  }
  if (options.frames >= 0 && options.screenshot.empty()) return nullptr;
  // The window shows the engine's screen as it is headless (1080 x 1920 portrait, what the game's windows are
  // laid out for), fitted into the window with bars where their shapes differ: a script taps the same things
  // in both, and the cameras see with the same proportions.
  DesktopRequest request;
  request.width = options.window_width;
  request.height = options.window_height;
  request.screenshot = options.screenshot;
  request.screenshot_frame = options.frames > 0 ? options.frames : 1;
  std::string why;
  std::unique_ptr<FrontEnd> front_end;
  if (OpenDesktopFn open = LoadDesktopModule(why)) front_end.reset(open(world, request, why));
  if (!front_end) {
    if (!options.screenshot.empty()) {
      error = "no screenshot without a window: " + why;
      return nullptr;
    }
    engine::Debug::LogWarning("planet: " + why + "; running headless");
    return nullptr;
  }
  return front_end;
}

}  // namespace planet
