#pragma once
// The seam between the game and its desktop front end, which is built as a module of its own
// (libplanet_desktop.so, next to the program) and loaded only when a window is to be opened: a headless run
// never loads SDL, OpenGL, the sound servers' or the display servers' libraries.
//
// The module resolves the engine's symbols against the program's own (the program exports them), so both
// sides share one engine: one world, one log, one registry.

#include <string>

#include "front_end.h"

namespace planet {

// What the program asks of the module: the window's options, read off the command line.
struct DesktopRequest {
  int width = 0, height = 0;
  std::string screenshot;
  std::int64_t screenshot_frame = 1;
};

// The module's one entry point, by this name. Null with `why` set when no window can be opened.
using OpenDesktopFn = FrontEnd* (*)(engine::World& world, const DesktopRequest& request, std::string& why);
inline constexpr const char* kOpenDesktopSymbol = "PlanetOpenDesktop";
inline constexpr const char* kDesktopModuleFile = "libplanet_desktop.so";

}  // namespace planet
