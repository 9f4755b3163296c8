#pragma once
// ImGuiBackend: the engine's immediate GUI drawn with Dear ImGui over the window.
//
// The engine calls its GUI several times a frame (layout, then repaint passes); ImGui wants each widget once,
// so only the last pass of a frame draws and answers, and the others get "nothing happened". Coordinates are
// the engine's GUI space (screen pixels, origin top-left): ImGui's display is the engine's screen, scaled
// onto the window. ImGui starts the first time something is drawn, with the desktop's CJK font, so that a
// game without debug GUI pays nothing.
//
// Explicit rectangles outside any window become small borderless ImGui windows of their own (labels and boxes
// are only painted), so that the GUI takes the pointer only where it has something.

#include <memory>
#include <string>

#include "engine/sdl/screen_mapping.h"

struct SDL_Window;
union SDL_Event;

namespace engine::sdl {

class ImGuiBackend;

// The debug GUI as the desktop holds it: made, it is the engine's GUI backend; gone, the engine has none. (It
// keeps the engine's GUI header out of the desktop's own files.)
class DebugGui {
 public:
  DebugGui(SDL_Window* window, void* gl_context, std::string font_path);
  ~DebugGui();
  DebugGui(const DebugGui&) = delete;
  DebugGui& operator=(const DebugGui&) = delete;

  bool ProcessEvent(const SDL_Event& event);
  void EndFrame();
  // The screen and where it lies in the window (the GUI's space is the screen's).
  void SetScreen(const ScreenMapping& mapping);

 private:
  std::shared_ptr<ImGuiBackend> backend_;
};

}  // namespace engine::sdl
