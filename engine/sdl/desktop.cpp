/*
 * Turns SDL and OpenGL into callbacks that a running world drives. Camera rendering fills an
 * off-screen frame and leaves it in pending_; an image pass then consumes it, or the next camera
 * or the end of the frame copies it on unchanged. Whichever drawing call comes first in a frame
 * clears the window through frame_begun_, and EndFrame resets that flag after the swap. The
 * mapping and viewport are shared by drawing, the UI and input, so they are refreshed both at the
 * start of a frame and on a resize. Everything here that touches GL relies on the window's
 * context.
 */
#include "engine/sdl/desktop.h"

#include <SDL2/SDL.h>

#include <utility>

#include "engine/base/application.h"
#include "engine/render/camera.h"
#include "engine/base/log.h"
#include "engine/render/render_texture.h"
#include "engine/sdl/audio_output.h"
#include "engine/sdl/gl.h"
#include "engine/sdl/image_decode.h"
#include "engine/sdl/imgui_gui.h"
#include "engine/sdl/render_targets.h"
#include "engine/sdl/scene_renderer.h"
#include "engine/sdl/shader_library.h"
#include "engine/sdl/texture_cache.h"
#include "engine/sdl/ui_renderer.h"
#include "engine/sdl/window.h"
#include "engine/scene/world.h"
#include "engine/ui/gui.h"

namespace engine::sdl {

// Builds in dependency order: window and GL context, then the renderers that need the context,
// then sound, and the hooks last, so no callback can reach a half-built desktop. A missing window
// or a renderer that throws ends in null with `error` set; a missing font or sound device only
// logs a warning.
std::unique_ptr<Desktop> Desktop::Open(World& world, const DesktopOptions& options, std::string& error) {
  WindowOptions wo;
  wo.title = Application::ProductName();
  wo.hidden = options.hidden;
  // Both sizes must be positive to count: 1280x0 is fitted to the display just like 0x0.
  if (options.width > 0 && options.height > 0) {
    wo.width = options.width;
    wo.height = options.height;
  } else {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C is the engine loop's (see engine/scene/loop.h)
    // Video is started here only for the display fit. SDL counts subsystem starts, so the matching
    // quit below gives back just this one.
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
  // A throw from a constructor in this block destroys the partly filled desktop on return, so its
  // destructor has to cope with members that are still null.
  try {
    desktop->textures_ = std::make_unique<TextureCache>();
    std::unique_ptr<FontFace> font;
    const std::string font_path = FontFace::FindSystemFont();
    desktop->gui_ = std::make_unique<DebugGui>(desktop->window_->Handle(), desktop->window_->GlContext(), font_path);
    // With no font path, or a file that does not open, the UI renderer receives a null font and
    // startup goes on; only the failed open is logged.
    if (std::string path = font_path; !path.empty()) {
      std::string font_error;
      font = FontFace::Open(path, font_error);
      if (!font) Debug::LogWarning("desktop: " + font_error);
    }
    desktop->ui_ = std::make_unique<UiRenderer>(*desktop->textures_, std::move(font));
    desktop->shaders_ = std::make_unique<ShaderLibrary>();
    desktop->scene_ = std::make_unique<SceneRenderer>(*desktop->textures_, *desktop->shaders_);
    desktop->targets_ = std::make_unique<RenderTargets>();
    desktop->ui_->SetRenderTargets(desktop->targets_.get());
  } catch (const std::exception& e) {
    error = std::string("the renderer does not start: ") + e.what();
    return nullptr;
  }
  if (options.sound) {
    std::string why;
    desktop->audio_ = AudioOutput::Open(why);
    if (!desktop->audio_) Debug::LogWarning("desktop: " + why + "; the game plays silent");
  }
  // Fills the mapping now, so that Mapping() already holds the real window sizes when Open
  // returns, before any frame has begun.
  desktop->UpdateMapping();
  // The callbacks hold this raw pointer. It stays valid when the unique_ptr is moved to the
  // caller, and the destructor takes the callbacks out again.
  Desktop* d = desktop.get();
  Camera::SetSceneRenderer([d](Camera& camera, RenderTexture& frame) { d->RenderCamera(camera, frame); });
  Graphics::SetBlitter([d](const RenderTexture* source, RenderTexture* destination, const Material* material) {
    d->Blit(source, destination, material);
  });
  world.EndOfFrameHooks().Add<&Desktop::EndFrame>(d);
  // Captures asked for by the game are taken at the end of the frame, once it is drawn.
  Screen::CaptureSlot() = [d](const std::string& path) { d->capture_requests_.push_back(path); };
  Gui::ClipboardSink() = [](const std::string& text) { SDL_SetClipboardText(text.c_str()); };
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  Debug::Log("desktop: window " + std::to_string(wo.width) + "x" + std::to_string(wo.height) + ", OpenGL " +
             reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " (" + (renderer ? renderer : "?") + ")");
  return desktop;
}

Desktop::Desktop(World& world, const DesktopOptions& options) : world_(world), options_(options) {}

// The hooks come out first so that nothing can call into a desktop that is being torn down.
// window_ is not reset in the body: it goes with the members afterwards, which keeps the GL
// context alive through the resets below.
Desktop::~Desktop() {
  Screen::CaptureSlot() = nullptr;
  Gui::ClipboardSink() = nullptr;
  Camera::SetSceneRenderer({});
  Graphics::SetBlitter({});
  world_.EndOfFrameHooks().Remove<&Desktop::EndFrame>(this);
  audio_.reset();
  // GL objects go while their context still exists.
  gui_.reset();
  targets_.reset();
  scene_.reset();
  shaders_.reset();
  ui_.reset();
  textures_.reset();
}

// Works in two units: the window size, in which mouse events arrive, and the drawable size in
// framebuffer pixels. On a high-density display a 1280x720 window may have a 2560x1440 drawable,
// so the mapping takes the first and the viewport is computed from the second. A window size of 0
// is passed on as 1.
void Desktop::UpdateMapping() {
  int ww = 1, wh = 1;
  window_->Size(ww, wh);
  window_->DrawableSize(target_w_, target_h_);
  mapping_ = {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()),
              static_cast<float>(ww > 0 ? ww : 1), static_cast<float>(wh > 0 ? wh : 1)};
  viewport_ = mapping_.Viewport(target_w_, target_h_);
}

// Called by RenderCamera, Blit and EndFrame; the first call in a frame does the work and the rest
// return at once. Because EndFrame calls it too, a frame without cameras is still cleared.
void Desktop::BeginFrameIfNeeded() {
  if (frame_begun_) return;
  frame_begun_ = true;
  UpdateMapping();
  gui_->SetScreen(mapping_);
  // The whole window black first: what the screen does not cover stays as bars.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, target_w_, target_h_);
  // glClear is limited by the scissor box, so a scissor left on by earlier drawing would keep old
  // pixels outside it.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// Draws one camera into the GPU target of `frame` and leaves the result pending rather than
// showing it, so that an image pass can still replace the plain copy.
void Desktop::RenderCamera(Camera& camera, RenderTexture& frame) {
  Guarded("desktop: camera " + camera.Name() + ": ", [&] {
    BeginFrameIfNeeded();
    // The previous camera's unused frame must reach its destination before this camera draws, and
    // pending_ holds just one frame, which would otherwise be overwritten below.
    FlushPendingFrame();
    // A camera that draws to the screen draws at the resolution the screen has in the window.
    const RenderTexture* target = camera.TargetTexture().get();
    // With a 1920x1080 viewport, a camera without a target texture renders at 1920x1080 whatever
    // size `frame` reports; one with a target keeps the frame's own size.
    const int w = target ? frame.Width() : viewport_.width, h = target ? frame.Height() : viewport_.height;
    GpuTarget& fb = targets_->Get(frame, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fb.framebuffer.Get());
    scene_->DrawCamera(world_, camera, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // to_screen is stored apart from the destination so that a target that is gone by the time of
    // the flush is not mistaken for the window.
    pending_ = PendingFrame{Ref<RenderTexture>(&frame), Ref<RenderTexture>(camera.TargetTexture().get()), !target};
  });
}

// Draws `source` over the whole destination through `material`, or into the window's viewport when
// the destination is null. Serves both as the engine's blitter and as the plain copy for
// FlushPendingFrame, which passes a null material.
void Desktop::Blit(const RenderTexture* source, RenderTexture* destination, const Material* material) {
  Guarded("desktop: image pass: ", [&] {
    BeginFrameIfNeeded();
    // Using the pending frame as a source counts as its image pass, so it is not copied a second
    // time later.
    if (pending_ && pending_->frame.Get() == source) pending_.reset();
    // A source that has no GPU target gives null here, and the pass below is then drawn with
    // texture 0.
    GpuTarget* from = targets_->Find(source);
    if (destination == source && destination) return;  // a texture cannot be read while drawn into
    PixelRect area = viewport_;
    if (destination) {
      GpuTarget& to = targets_->Get(*destination, destination->Width(), destination->Height());
      glBindFramebuffer(GL_FRAMEBUFFER, to.framebuffer.Get());
      area = {0, 0, to.width, to.height};
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    scene_->DrawImagePass(from ? from->color.Get() : 0, area, material);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  });
}

// Sends the pending frame on with a plain copy, if no pass has used it. The entry is copied out
// and cleared first because Blit also resets pending_, which would destroy the references while
// they are in use.
void Desktop::FlushPendingFrame() {
  if (!pending_) return;
  PendingFrame p = *pending_;
  pending_.reset();
  RenderTexture* frame = p.frame.Get();
  if (!frame) return;
  if (p.to_screen) {
    Blit(frame, nullptr, nullptr);
  } else if (RenderTexture* destination = p.destination.Get()) {
    Blit(frame, destination, nullptr);
  }
}

// The order matters: the last camera frame lands before the UI is drawn over it, the debug GUI
// goes on top, and pictures are read before the swap, after which the back buffer's contents are
// undefined.
void Desktop::EndFrame() {
  if (audio_) audio_->Submit();
  BeginFrameIfNeeded();
  FlushPendingFrame();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  ui_->Draw(world_, mapping_.screen_w, mapping_.screen_h, viewport_);
  gui_->EndFrame();
  // Counted before the comparison below, so the first frame is number 1.
  ++frames_;
  // Frame N of the run, or the last frame when the game quits before it (a script that ends with "quit").
  if (!options_.screenshot.empty() && !screenshot_written_ &&
      (frames_ == options_.screenshot_frame || Application::QuitRequested())) {
    std::string error;
    // After a failure the flag stays false, but the frame number matches only once, so another
    // attempt comes only if a quit is requested.
    if (TakeScreenshot(options_.screenshot, error)) {
      screenshot_written_ = true;
      Debug::Log("desktop: screenshot of frame " + std::to_string(frames_) + " saved to " + options_.screenshot);
    } else {
      Debug::LogError("desktop: screenshot not saved: " + error);
    }
  }
  // The list is emptied before the loop, so a capture that fails is logged and not tried again.
  for (const std::string& path : std::exchange(capture_requests_, {})) {
    std::string error;
    if (!TakeScreenshot(path, error)) Debug::LogError("desktop: screen capture not saved: " + error);
  }
  window_->Swap();
  // Cleared only after the swap; the next drawing call then starts a fresh frame.
  frame_begun_ = false;
  // What the game let go of (meshes, render textures, textures) goes from the GPU too, now and then.
  if (frames_ % 30 == 0) {
    scene_->Meshes().Prune();
    targets_->Prune();
    textures_->Prune();
  }
  PollEvents();
}

// Reads the whole window framebuffer, bars included. GL_BACK names a buffer of the default
// framebuffer, so framebuffer 0 must be bound, as EndFrame arranges before drawing the UI.
bool Desktop::TakeScreenshot(const std::string& path, std::string& error) {
  RgbaImage image{target_w_, target_h_, {}};
  image.pixels.resize(static_cast<std::size_t>(target_w_) * target_h_ * 4);
  // Keeps rows tightly packed whatever was set before: with an alignment of 8, a 3-pixel row of 12
  // bytes would be padded to 16 and overrun the buffer's layout.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, target_w_, target_h_, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  // GL reads bottom row first; a PNG starts at the top.
  const std::size_t row = static_cast<std::size_t>(target_w_) * 4;
  // Swaps rows from the outside in. With a height of 5, rows 0 and 4 then 1 and 3 change places,
  // and row 2 stays.
  for (int y = 0; y < target_h_ / 2; ++y)
    std::swap_ranges(image.pixels.begin() + static_cast<std::ptrdiff_t>(y * row),
                     image.pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                     image.pixels.begin() + static_cast<std::ptrdiff_t>((target_h_ - 1 - y) * row));
  for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;  // the window is opaque
  // The size test keeps the subtraction from wrapping on short paths. The match is case-sensitive,
  // so "a.PNG" is written as JPEG.
  const bool png = path.size() >= 4 && path.compare(path.size() - 4, 4, ".png") == 0;
  return png ? WritePng(path, image, error) : WriteJpg(path, image, error);
}

// Drains the whole SDL queue once per frame.
void Desktop::PollEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (gui_->ProcessEvent(e)) continue;  // over the debug GUI: not the game's
    switch (e.type) {
      case SDL_QUIT:
        Application::Quit();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) world_.SetFocus(true);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          // Key and button releases that happen while another window has the focus may not arrive
          // here, so held input would otherwise stay down.
          input_.ReleaseAll();
          world_.SetFocus(false);
        }
        // Done at once, so that later events in this same drain are converted with the new size.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateMapping();
        break;
      default:
        input_.Feed(e, mapping_);
        break;
    }
  }
}

}  // namespace engine::sdl
