/*
 * Keeps the hooks of both stages in one shared list and picks them by stage when run. Hooks stay
 * in the list afterwards, so a second run of a stage calls them again until the list is cleared.
 */
#include "engine/scene/load_hooks.h"

#include <vector>

#include "engine/base/log.h"

namespace engine {
namespace {

struct Hook {
  LoadStage stage;
  std::string name;
  std::function<void()> fn;
};

std::vector<Hook>& Hooks() {
  static std::vector<Hook> hooks;
  return hooks;
}

}  // namespace

void RegisterLoadHook(LoadStage stage, std::string name, std::function<void()> hook) {
  Hooks().push_back({stage, std::move(name), std::move(hook)});
}

int RunLoadHooks(LoadStage stage) {
  auto hooks = Hooks();  // a hook may register more; they wait for the next run
  int ran = 0;
  for (const auto& h : hooks) {
    if (h.stage != stage) continue;
    Guarded("Load hook " + h.name + " failed: ", h.fn);
    ++ran;
  }
  return ran;
}

void ClearLoadHooks() { Hooks().clear(); }

}  // namespace engine
