#pragma once
// Desktop: the game's front end on a desktop. It opens the window and hooks itself into a world's frame:
//   cameras         each camera's render step draws the scene into its frame (an off-screen framebuffer);
//                   the camera's image pass blits it on through a material (the engine's blitter is ours);
//                   a frame no pass used is copied to the camera's destination as it is
//   end of frame    the playing audio sources to the sound device, the UI canvases, the debug GUI on top, the screenshot when this is the frame asked for,
//                   the buffer swap, then the window's events (close, focus, mouse, touch, keys), which the
//                   engine's input folds into the next frame
// The loop itself stays the engine's real-time loop (engine/scene/loop.h): the desktop only adds to its frames.
// Renderer state lives here and only here; the engine never sees it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/object.h"
#include "engine/render/render_texture.h"
#include "engine/sdl/desktop_input.h"
#include "engine/sdl/screen_mapping.h"

namespace engine {
class Camera;
class Material;
class RenderTexture;
class World;
}

namespace engine::sdl {

class Window;
class AudioOutput;
class DebugGui;
class TextureCache;
class UiRenderer;
class ShaderLibrary;
class SceneRenderer;
class RenderTargets;

struct DesktopOptions {
  int width = 0, height = 0;     // window size; 0: the engine's screen fitted to the display
  bool hidden = false;           // never show the window (benchmarks); it still renders
  bool sound = true;             // play the engine's audio sources on the sound device
  std::string screenshot;        // a PNG of frame `screenshot_frame` (or of the last, when the game quits
                                 // sooner) goes here; empty: none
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
  void BeginFrameIfNeeded();
  void UpdateMapping();
  void RenderCamera(Camera& camera, RenderTexture& frame);
  void Blit(const RenderTexture* source, RenderTexture* destination, const Material* material);
  void FlushPendingFrame();
  void EndFrame();
  void PollEvents();
  // The drawn frame to `path` (PNG for ".png", else JPEG); false with `error` set when it is not written.
  bool TakeScreenshot(const std::string& path, std::string& error);

  World& world_;
  DesktopOptions options_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<AudioOutput> audio_;
  std::unique_ptr<DebugGui> gui_;
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<UiRenderer> ui_;
  std::unique_ptr<ShaderLibrary> shaders_;
  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<RenderTargets> targets_;
  // The last camera's frame until something uses it: a camera without an image pass shows its frame as it is,
  // copied to its destination before anything else is drawn there.
  struct PendingFrame {
    Ref<RenderTexture> frame;
    Ref<RenderTexture> destination;
    bool to_screen = false;
  };
  std::optional<PendingFrame> pending_;
  bool frame_begun_ = false;
  DesktopInput input_;
  ScreenMapping mapping_;
  int target_w_ = 1, target_h_ = 1;  // the window's framebuffer
  PixelRect viewport_;                // where the screen lies in it
  std::int64_t frames_ = 0;
  bool screenshot_written_ = false;
  std::vector<std::string> capture_requests_;  // the game's captures, taken at the end of the frame
};

}  // namespace engine::sdl
