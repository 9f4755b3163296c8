#pragma once
// Registers the window system's component types (so templates can name them) and fills the launch's
// window-manager slot. Call after res::RegisterResourceTypes().

namespace ui {

void RegisterUITypes();

}  // namespace ui
