/*
 * Opens an SDL window with its OpenGL context and takes both down again. Open works in steps and
 * reports the first that fails through `error` and a null result; the Window object owns whatever
 * exists by then, so its destructor does the cleaning up.
 */
#include "engine/sdl/window.h"

#include <SDL2/SDL.h>

namespace engine::sdl {

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C is the engine loop's (see engine/scene/loop.h)
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("no display: ") + SDL_GetError();
    return nullptr;
  }
  // Made only once SDL has started, because the destructor shuts SDL down: every return after this
  // line undoes that start.
  std::unique_ptr<Window> w(new Window());
  // SDL reads these attributes when it creates the window and the context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                options.width, options.height, flags);
  if (!w->window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  // The loop paces frames itself; waiting for the display's refresh as well would only add jitter.
  SDL_GL_SetSwapInterval(0);
  return w;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  // This ends all of SDL, whoever started a subsystem, so other users of SDL must be finished
  // before the window goes.
  SDL_Quit();
}

void Window::Size(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }
void Window::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }
void Window::Swap() { SDL_GL_SwapWindow(window_); }

void Window::FitToDisplay(int screen_w, int screen_h, int& width, int& height) {
  SDL_Rect bounds{0, 0, 1920, 1080};
  SDL_GetDisplayUsableBounds(0, &bounds);
  // A 1080x1920 screen on a 1920x1080 display may take up to 1728x972: divisor 1 is too high, 2
  // gives 540x960. The search stops at 8 even if that is still too large.
  int divisor = 1;
  while (divisor < 8 && (screen_w / divisor > bounds.w * 9 / 10 || screen_h / divisor > bounds.h * 9 / 10)) ++divisor;
  width = screen_w / divisor;
  height = screen_h / divisor;
}

}  // namespace engine::sdl
