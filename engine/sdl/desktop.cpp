#include "engine/sdl/desktop.h"

#include <SDL2/SDL.h>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/sdl/gl.h"
#include "engine/sdl/image_decode.h"
#include "engine/sdl/texture_cache.h"
#include "engine/sdl/ui_renderer.h"
#include "engine/sdl/window.h"
#include "engine/world.h"

namespace engine::sdl {

std::unique_ptr<Desktop> Desktop::Open(World& world, const DesktopOptions& options, std::string& error) {
  WindowOptions wo;
  wo.title = Application::ProductName();
  wo.hidden = options.hidden;
  if (options.width > 0 && options.height > 0) {
    wo.width = options.width;
    wo.height = options.height;
  } else {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = std::string("no display: ") + SDL_GetError();
      return nullptr;
    }
    Window::FitToDisplay(Screen::Width(), Screen::Height(), wo.width, wo.height);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  auto window = Window::Open(wo, error);
  if (!window) return nullptr;
  std::unique_ptr<Desktop> desktop(new Desktop(world, options));
  desktop->window_ = std::move(window);
  try {
    desktop->textures_ = std::make_unique<TextureCache>();
    std::unique_ptr<FontFace> font;
    if (std::string path = FontFace::FindSystemFont(); !path.empty()) {
      std::string font_error;
      font = FontFace::Open(path, font_error);
      if (!font) Debug::LogWarning("desktop: " + font_error);
    }
    desktop->ui_ = std::make_unique<UiRenderer>(*desktop->textures_, std::move(font));
  } catch (const std::exception& e) {
    error = std::string("the renderer does not start: ") + e.what();
    return nullptr;
  }
  desktop->UpdateMapping();
  world.RenderHooks().Add<&Desktop::Render>(desktop.get());
  world.EndOfFrameHooks().Add<&Desktop::EndFrame>(desktop.get());
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  Debug::Log("desktop: window " + std::to_string(wo.width) + "x" + std::to_string(wo.height) + ", OpenGL " +
             reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " (" + (renderer ? renderer : "?") + ")");
  return desktop;
}

Desktop::Desktop(World& world, const DesktopOptions& options) : world_(world), options_(options) {}

Desktop::~Desktop() {
  world_.RenderHooks().Remove<&Desktop::Render>(this);
  world_.EndOfFrameHooks().Remove<&Desktop::EndFrame>(this);
  // GL objects go while their context still exists.
  ui_.reset();
  textures_.reset();
}

void Desktop::UpdateMapping() {
  int ww = 1, wh = 1;
  window_->Size(ww, wh);
  window_->DrawableSize(target_w_, target_h_);
  mapping_ = {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()),
              static_cast<float>(ww > 0 ? ww : 1), static_cast<float>(wh > 0 ? wh : 1)};
}

void Desktop::Render() {
  UpdateMapping();
  glViewport(0, 0, target_w_, target_h_);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  ui_->Draw(world_, mapping_.screen_w, mapping_.screen_h, target_w_, target_h_);
}

void Desktop::EndFrame() {
  ++frames_;
  if (!options_.screenshot.empty() && frames_ == options_.screenshot_frame) TakeScreenshot();
  window_->Swap();
  PollEvents();
}

void Desktop::TakeScreenshot() {
  RgbaImage image{target_w_, target_h_, {}};
  image.pixels.resize(static_cast<std::size_t>(target_w_) * target_h_ * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, target_w_, target_h_, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  // GL reads bottom row first; a PNG starts at the top.
  const std::size_t row = static_cast<std::size_t>(target_w_) * 4;
  for (int y = 0; y < target_h_ / 2; ++y)
    std::swap_ranges(image.pixels.begin() + static_cast<std::ptrdiff_t>(y * row),
                     image.pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                     image.pixels.begin() + static_cast<std::ptrdiff_t>((target_h_ - 1 - y) * row));
  for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;  // the window is opaque
  std::string error;
  if (WritePng(options_.screenshot, image, error)) {
    screenshot_written_ = true;
    Debug::Log("desktop: screenshot of frame " + std::to_string(frames_) + " saved to " + options_.screenshot);
  } else {
    Debug::LogError("desktop: screenshot not saved: " + error);
  }
}

void Desktop::PollEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        Application::Quit();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) world_.SetFocus(true);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          input_.ReleaseAll();
          world_.SetFocus(false);
        }
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateMapping();
        break;
      default:
        input_.Feed(e, mapping_);
        break;
    }
  }
}

}  // namespace engine::sdl
