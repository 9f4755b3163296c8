#pragma once
// Registers the window system's component types (so templates can name them), points GuiTool's hit tests at
// the engine's pointer and fills the launch's window-manager slot. Call after res::RegisterResourceTypes().

namespace ui {

void RegisterUITypes();
// The language calls of the windows, the launch and the memory clean-up, through their slots (part of the above).
void RegisterLanguageSlots();
// Editor-time components that write files (the word-list rewrite); for the tools only, never the game.
void RegisterUIToolTypes();
// The scroll list, the joysticks and the model view (part of RegisterUITypes).
void RegisterWidgetTypes();

}  // namespace ui
