#pragma once
// Methods registered to run on load: before the first scene loads, and once it has loaded (after every
// object of it was created). Services register here at start-up; the program runs each stage once.

#include <functional>
#include <string>

namespace engine {

enum class LoadStage { BeforeFirstScene, AfterFirstScene };

void RegisterLoadHook(LoadStage stage, std::string name, std::function<void()> hook);
// Runs the hooks of a stage in registration order; each in a guard, so one failing hook does not stop the
// others. Returns how many ran.
int RunLoadHooks(LoadStage stage);
void ClearLoadHooks();

}  // namespace engine
