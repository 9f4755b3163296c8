#include "ui/camera_tool.h"

#include "engine/scene/scene_object.h"
#include "ui/random_point.h"

namespace ui {

void CameraTool::shake(engine::SceneObject& ts, float intensity, float time) {
  if (!(intensity > 0) || !(time > 0)) return;  // no length: the step size below would divide by zero
  if (te) core::Timer::DestroyTimer(te, false);
  // A running shake's rest position stays the rest position.
  const bool sameTarget = !_lock && ts_.Get() == &ts;
  _lock = false;
  ts_ = &ts;
  time_ = intensity * time;
  dctime = 0;
  nwintensity = decay / intensity / time * 0.2f;
  intensity_ = intensity;
  if (!sameTarget) oldpos = ts.GetPlacement().Position();
  te = core::Timer::CallBackOfIntervalTimer(decay, core::TimerCallBack([](core::TimerArgs a) { doUpdate(a); }));
}

void CameraTool::doUpdate(core::TimerArgs) {
  engine::SceneObject* o = ts_.Get();
  if (!o || _lock) return;
  if (dctime > time_) {
    _lock = true;
    o->GetPlacement().SetPosition(oldpos);
    if (te) core::Timer::DestroyTimer(te, false);
    te.reset();
    return;
  }
  o->GetPlacement().SetPosition(oldpos + RandomInsideUnitSphere() * intensity_);
  intensity_ -= nwintensity;
  dctime += decay;
}

void CameraTool::ResetForTests() {
  te.reset();
  ts_.Reset();
  _lock = true;
  time_ = dctime = intensity_ = nwintensity = 0;
  ResetRandomPoints();
}

}  // namespace ui
