#pragma once
// SceneBehaviourHelper: delayed calls for code that has no component of its own.
//
// The first use makes the persistent object "#SceneBehaviourHelper#" with a TaskBehaviour component (mTask),
// on which every delayed call runs as a routine. WaitTime waits the given seconds of scaled game time, so it
// does not run out while the time scale is 0, and then calls its callback once, unguarded (an exception ends
// that routine and is logged by the engine). A cancelled wait never calls back.
//
//   RoutineId wait = SceneBehaviourHelper::WaitTime(2.0f, [] { ... });
//   SceneBehaviourHelper::WaitTime(0.5f, [](int level, std::string name) { ... }, 3, std::string("x"));
//   SceneBehaviourHelper::CancelWait(wait);   // wait is 0 afterwards

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace core {

class SceneBehaviourHelper {
 public:
  // A component without behaviour of its own: the host of the delayed calls.
  class TaskBehaviour final : public engine::Component {};

  // The host, made on first use (and again after the world it lived in is gone).
  static TaskBehaviour& Task();

  // Starts a routine that waits `time` scaled seconds, then calls `callback(values...)` once unless the
  // callback is none. Returns the routine's id (0 when it could not start).
  template <class F, class... V>
    requires std::invocable<F&, V&...>
  static engine::RoutineId WaitTime(float time, F callback, V... values) {
    return StartRoutine(WaitRoutine(time, std::move(callback), std::move(values)...));
  }

  // The same routine, built but not started.
  template <class F, class... V>
    requires std::invocable<F&, V&...>
  static engine::Routine WaitRoutine(float time, F callback, V... values) {
    co_await engine::WaitSeconds{time};
    if (!IsNone(callback)) std::invoke(callback, values...);
  }

  // Stops the routine when the handle is not none, and sets the handle to none.
  static void CancelWait(engine::RoutineId& routine);

  // Starts any frame-stepped routine on the host.
  static engine::RoutineId StartRoutine(engine::Routine routine);

 private:
  template <class F>
  static bool IsNone(const F& callback) {
    if constexpr (std::is_constructible_v<bool, const F&>)
      return !static_cast<bool>(callback);  // an empty std::function or callback chain
    else
      return false;
  }

  static inline engine::Ref<TaskBehaviour> mTask;
};

}  // namespace core
