#pragma once
// Registers the game's settings, data, global logic, statuses and windows with the type registry (so the
// entry object's lists and the window manager can make them by name) and fills the slots through which the
// layers below read the game's switches. Called once at start-up, after the lower layers register.

namespace game {

void RegisterWindowTypes();

}  // namespace game
