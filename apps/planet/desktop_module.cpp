// The desktop front end module: the window over SDL2 and OpenGL, opened on the program's request.
#include "desktop_module.h"

#include "engine/sdl/desktop.h"

namespace planet {
namespace {

// Owns the window, so destroying this object destroys the Desktop too.
class DesktopFrontEnd final : public FrontEnd {
 public:
  DesktopFrontEnd(std::unique_ptr<engine::sdl::Desktop> desktop, bool wants_screenshot)
      : desktop_(std::move(desktop)), wants_screenshot_(wants_screenshot) {}
  // Ask only after the loop, since the screenshot is written while it runs.
  std::string Problem() const override {
    return wants_screenshot_ && !desktop_->ScreenshotWritten() ? "the screenshot was not saved" : "";
  }

 private:
  std::unique_ptr<engine::sdl::Desktop> desktop_;
  bool wants_screenshot_;
};

}  // namespace
}  // namespace planet

// C linkage keeps the name unmangled, so it can be looked up as kOpenDesktopSymbol.
extern "C" __attribute__((visibility("default"))) planet::FrontEnd* PlanetOpenDesktop(
    engine::World& world, const planet::DesktopRequest& request, std::string& why) {
  engine::sdl::DesktopOptions d;
  d.width = request.width;
  d.height = request.height;
  d.screenshot = request.screenshot;
  d.screenshot_frame = request.screenshot_frame;
  auto desktop = engine::sdl::Desktop::Open(world, d, why);
  if (!desktop) return nullptr;
  // The caller owns the returned object and must delete it; the virtual destructor makes that work
  // through the base pointer.
  return new planet::DesktopFrontEnd(std::move(desktop), !request.screenshot.empty());
}
