#pragma once
// Desktop: the game's front end on a desktop. It opens the window and hooks itself into a world's frame:
//   render hooks    draw the scene's cameras and then the UI canvases into the window
//   end of frame    the debug GUI on top, the screenshot when this is the frame asked for, the buffer swap,
//                   then the window's events (close, focus, mouse, touch, keys), which the engine's input
//                   folds into the next frame
// The loop itself stays the engine's real-time loop (engine/loop.h): the desktop only adds to its frames.
// Renderer state lives here and only here; the engine never sees it.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/sdl/desktop_input.h"
#include "engine/sdl/screen_mapping.h"

namespace engine {
class World;
}

namespace engine::sdl {

class Window;
class TextureCache;
class UiRenderer;

struct DesktopOptions {
  int width = 0, height = 0;     // window size; 0: the engine's screen fitted to the display
  bool hidden = false;           // never show the window (benchmarks); it still renders
  std::string screenshot;        // a PNG of frame `screenshot_frame` goes here; empty: none
  std::int64_t screenshot_frame = 1;
};

class Desktop {
 public:
  // Null with `error` set when no window can be opened (no display, no OpenGL 3.3).
  static std::unique_ptr<Desktop> Open(World& world, const DesktopOptions& options, std::string& error);
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  std::int64_t FramesDrawn() const { return frames_; }
  bool ScreenshotWritten() const { return screenshot_written_; }
  const ScreenMapping& Mapping() const { return mapping_; }

 private:
  Desktop(World& world, const DesktopOptions& options);
  void Render();
  void UpdateMapping();
  void EndFrame();
  void PollEvents();
  void TakeScreenshot();

  World& world_;
  DesktopOptions options_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<UiRenderer> ui_;
  DesktopInput input_;
  ScreenMapping mapping_;
  int target_w_ = 1, target_h_ = 1;
  std::int64_t frames_ = 0;
  bool screenshot_written_ = false;
};

}  // namespace engine::sdl
