#include "front_end.h"

#include "engine/base/log.h"
#include "engine/sdl/desktop.h"

namespace planet {
namespace {

class DesktopFrontEnd final : public FrontEnd {
 public:
  DesktopFrontEnd(std::unique_ptr<engine::sdl::Desktop> desktop, bool wants_screenshot)
      : desktop_(std::move(desktop)), wants_screenshot_(wants_screenshot) {}
  std::string Problem() const override {
    return wants_screenshot_ && !desktop_->ScreenshotWritten() ? "the screenshot was not saved" : "";
  }

 private:
  std::unique_ptr<engine::sdl::Desktop> desktop_;
  bool wants_screenshot_;
};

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
  engine::sdl::DesktopOptions d;
  d.width = options.window_width;
  d.height = options.window_height;
  d.screenshot = options.screenshot;
  d.screenshot_frame = options.frames > 0 ? options.frames : 1;
  std::string why;
  auto desktop = engine::sdl::Desktop::Open(world, d, why);
  if (!desktop) {
    if (!options.screenshot.empty()) {
      error = "no screenshot without a window: " + why;
      return nullptr;
    }
    engine::Debug::LogWarning("planet: " + why + "; running headless");
    return nullptr;
  }
  return std::make_unique<DesktopFrontEnd>(std::move(desktop), !options.screenshot.empty());
}

}  // namespace planet
