#pragma once
// Window: the desktop window with its OpenGL 3.3 core context. Owns SDL's video (and audio) subsystems for
// as long as it lives.

#include <memory>
#include <string>

struct SDL_Window;

namespace engine::sdl {

struct WindowOptions {
  std::string title = "Planet";
  int width = 540;
  int height = 960;
  bool hidden = false;     // a window that is never shown (benchmarks, off-screen checks)
  bool resizable = true;
};

class Window {
 public:
  // Null with `error` set when there is no display or no GL 3.3 core context to be had.
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* Handle() const { return window_; }
  void* GlContext() const { return context_; }
  // The size in window coordinates (what mouse events use) and in framebuffer pixels (what GL draws into).
  void Size(int& width, int& height) const;
  void DrawableSize(int& width, int& height) const;
  void Swap();

  // The size a window for a `screen_w` x `screen_h` screen gets on this desktop: the screen itself, or a whole
  // fraction of it, so that it fits nine tenths of the display.
  static void FitToDisplay(int screen_w, int screen_h, int& width, int& height);

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace engine::sdl
