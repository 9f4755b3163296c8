// A recorded run's two files as outside text: the first byte splits the input into the event file and the
// random file. Reading either may refuse with engine::Exception, never crash; every event read back must be
// of a registered input event class and write itself again as a line that reads back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/app/register_types.h"
#include "core/input/input_manager.h"
#include "diagnostics/develop_replay_manager.h"
#include "engine/base/log.h"
#include "engine/reflect/register_types.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    engine::Debug::SetEnabled(false);
    engine::RegisterEngineTypes();
    core::RegisterCoreTypes();
    return true;
  }();
  (void)once;
  if (size == 0) return 0;
  const std::string_view all(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = std::min<std::size_t>(all.size(), data[0] * all.size() / 255);
  try {
    auto events = diag::DevelopReplayManager::LoadEventStream(all.substr(0, split));
    for (const auto& e : events) {
      if (!core::InputManager::IsEventType(e->EventName())) __builtin_trap();
      auto again = diag::DevelopReplayManager::LoadEventStream(diag::DevelopReplayManager::EventLine(*e) + "\n");
      if (again.size() != 1 || again.front()->EventName() != e->EventName()) __builtin_trap();
    }
  } catch (const engine::Exception&) {
  }
  try {
    diag::DevelopReplayManager::LoadRandomList(all.substr(split));
  } catch (const engine::Exception&) {
  }
  return 0;
}
