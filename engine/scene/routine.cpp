/*
 * Turns each co_await in a routine into a record in its promise of what it waits for, then
 * suspends, leaving whoever steps the routine to read the record and resume it.
 */
#include "engine/scene/routine.h"

#include "engine/base/time.h"

namespace engine {

using Kind = RoutineWait::Kind;

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
  wait = RoutineWait{Kind::NextFrame, 0, Time::FrameCount(), {}};
  return {};
}

std::suspend_always Routine::promise_type::await_transform(EndOfFrame) {
  wait = RoutineWait{Kind::EndOfFrame, 0, Time::FrameCount(), {}};
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
  // The deadline is absolute: 0.5 seconds awaited at time 2.0 gives 2.5.
  wait = RoutineWait{Kind::ScaledUntil, Time::TimeSinceStart() + w.seconds, Time::FrameCount(), {}};
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitRealSeconds w) {
  wait = RoutineWait{Kind::RealUntil, Time::RealtimeSinceStartup() + w.seconds, Time::FrameCount(), {}};
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
  wait = RoutineWait{Kind::Until, 0, Time::FrameCount(), std::move(w.ready)};
  return {};
}

std::suspend_always Routine::promise_type::await_transform(const AsyncOperation& op) {
  const AsyncOperation* p = &op;
  // The operation is held by pointer, so it must outlive the wait.
  wait = RoutineWait{Kind::Until, 0, Time::FrameCount(), [p] { return p->IsDone(); }};
  return {};
}

std::suspend_always Routine::promise_type::await_transform(Routine&& nested) {
  // The world starts the nested routine at once and resumes this one when it has ended.
  wait = RoutineWait{};
  // Release passes ownership to this promise; otherwise the nested Routine's destructor would
  // destroy the frame as well.
  child = nested.Release();
  return {};
}

Routine::promise_type::~promise_type() {
  if (child) child.destroy();
}

}  // namespace engine
