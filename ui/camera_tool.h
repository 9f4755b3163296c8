#pragma once
// CameraTool: shakes an object's position with a decaying random offset. A shake of intensity I and time T
// lasts I x T seconds of timer time in steps of `decay` seconds (one step a frame at most); each step puts the
// object at its rest position plus a random point inside a sphere whose radius falls by 0.2 in total over the
// shake, and the last puts it back at rest.
//
// A new shake takes over from a running one: the running one's timer is stopped, so two timers never step the
// same shared values. A shake with no length (I or T not above 0) does nothing.

#include "core/events/timer.h"
#include "engine/math/math.h"
#include "engine/scene/object.h"

namespace engine {
class SceneObject;
}

namespace ui {

class CameraTool {
 public:
  static inline float decay = 0.01f;

  static void shake(engine::SceneObject& ts, float intensity, float time);
  static void doUpdate(core::TimerArgs args);
  static bool IsShaking() { return !S()._lock; }
  static float Intensity() { return S().intensity_; }

  static void ResetForTests();

 private:
  // The running shake, in one place so that a reset cannot forget a part of it.
  struct State {
    float time_ = 0;
    float dctime = 0;
    float intensity_ = 0;
    float nwintensity = 0;
    engine::Vector3 oldpos{};
    engine::Ref<engine::SceneObject> ts_;
    core::TimerHandle te;
    bool _lock = true;
  };
  static State& S() {
    static State state;
    return state;
  }
};

}  // namespace ui
