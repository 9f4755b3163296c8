/*
 * Jitters one object around a remembered rest position from an interval timer. shake fills the
 * single shared State and starts the timer; doUpdate spends it step by step, then restores the
 * position and stops the timer.
 */
#include "ui/camera_tool.h"

#include "engine/scene/scene_object.h"
#include "ui/random_point.h"

namespace ui {

void CameraTool::shake(engine::SceneObject& ts, float intensity, float time) {
  if (!(intensity > 0) || !(time > 0)) return;  // no length: the step size below would divide by zero
  State& s = S();
  if (s.te) core::Timer::DestroyTimer(s.te, false);
  // A running shake's rest position stays the rest position.
  const bool sameTarget = !s._lock && s.ts_.Get() == &ts;
  s._lock = false;
  s.ts_ = &ts;
  s.time_ = intensity * time;
  s.dctime = 0;
  // With intensity 2 and time 1 the shake lasts 2 seconds, about 200 steps of 0.01, and each takes
  // 0.001 off the radius: 2 falls to about 1.8.
  s.nwintensity = decay / intensity / time * 0.2f;
  s.intensity_ = intensity;
  // Mid-shake the placement holds a random offset; reading it again would make the object settle
  // away from its true rest.
  if (!sameTarget) s.oldpos = ts.GetPlacement().Position();
  s.te = core::Timer::CallBackOfIntervalTimer(decay, core::TimerCallBack([](core::TimerArgs a) { doUpdate(a); }));
}

void CameraTool::doUpdate(core::TimerArgs) {
  State& s = S();
  engine::SceneObject* o = s.ts_.Get();
  if (!o || s._lock) return;
  if (s.dctime > s.time_) {
    s._lock = true;
    o->GetPlacement().SetPosition(s.oldpos);
    if (s.te) core::Timer::DestroyTimer(s.te, false);
    s.te.reset();
    return;
  }
  o->GetPlacement().SetPosition(s.oldpos + RandomInsideUnitSphere() * s.intensity_);
  s.intensity_ -= s.nwintensity;
  s.dctime += decay;
}

void CameraTool::ResetForTests() {
  S() = State{};
  decay = 0.01f;
  ResetRandomPoints();
}

}  // namespace ui
