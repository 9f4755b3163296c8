/*
 * Keeps all timers in one list and fires them from a per-frame step. The delay and interval
 * overloads all go through one AddTimer, which appends a shared handle; Init hooks Update to the
 * application's update chain, and Update adds the frame's time to the entries and raises a
 * callback once its interval is reached. Callbacks may add, destroy or reset timers during that
 * step, so the step and removal counters in State keep the walk from skipping an entry or
 * advancing it twice. A handle can outlive its place in the list, so destroying or resetting by
 * handle looks it up first.
 */
#include "core/events/timer.h"

#include <algorithm>

#include "core/app/application_manager.h"
#include "engine/base/log.h"
#include "engine/base/time.h"

namespace core {
// Everything the timers keep, in one place, so that a reset cannot forget a part of it.
struct Timer::State {
  std::vector<TimerHandle> timers;
  std::int64_t nextHash = 1;
  std::int64_t step = 0;      // counts the per-frame steps
  std::int64_t removals = 0;  // counts destroyed timers, so the step notices its list moving
};

Timer::State& Timer::S() {
  static State state;
  return state;
}

std::vector<TimerHandle>& Timer::Timers() { return S().timers; }

// No timer advances until this has hooked the step to the application's update chain.
void Timer::Init() { ApplicationManager::s_OnApplicationUpdate.Add<&Timer::Update>(); }

TimerHandle Timer::AddTimer(float spaceTime, bool isIgnoreTimeScale, int callBackCount, const std::string* timerName,
                            TimerCallBack callBack, std::vector<engine::Value> objs) {
  auto t = std::make_shared<TimerEvent>();
  t->hash_code_ = S().nextHash++;
  t->m_timerSpace = spaceTime;
  t->m_isIgnoreTimeScale = isIgnoreTimeScale;
  t->m_repeatCount = callBackCount;
  // An unnamed timer takes its number as text, so the first one is named "1" and can still be
  // found by name.
  t->m_timerName = timerName ? *timerName : std::to_string(t->hash_code_);
  t->m_callBack = std::move(callBack);
  t->m_objs = std::move(objs);
  Timers().push_back(t);
  return t;
}

TimerHandle Timer::DelayCallBack(float delayTime, TimerCallBack cb, std::vector<engine::Value> objs) {
  // A count of 0 ends after one call: Update leaves m_currentRepeat at 0, which already equals the
  // count.
  return AddTimer(delayTime, false, 0, nullptr, std::move(cb), std::move(objs));
}
TimerHandle Timer::DelayCallBack(float delayTime, bool ignore, TimerCallBack cb, std::vector<engine::Value> objs) {
  return AddTimer(delayTime, ignore, 0, nullptr, std::move(cb), std::move(objs));
}
TimerHandle Timer::CallBackOfIntervalTimer(float space, TimerCallBack cb, std::vector<engine::Value> objs) {
  // The repeat counter stays at 0 for a negative count and so never equals -1, which keeps the
  // timer running until it is destroyed.
  return AddTimer(space, false, -1, nullptr, std::move(cb), std::move(objs));
}
TimerHandle Timer::CallBackOfIntervalTimer(float space, bool ignore, TimerCallBack cb, std::vector<engine::Value> objs) {
  return AddTimer(space, ignore, -1, nullptr, std::move(cb), std::move(objs));
}
TimerHandle Timer::CallBackOfIntervalTimer(float space, bool ignore, const std::string& name, TimerCallBack cb,
                                           std::vector<engine::Value> objs) {
  return AddTimer(space, ignore, -1, &name, std::move(cb), std::move(objs));
}
TimerHandle Timer::CallBackOfIntervalTimer(float space, int count, TimerCallBack cb, std::vector<engine::Value> objs) {
  return AddTimer(space, false, count, nullptr, std::move(cb), std::move(objs));
}
TimerHandle Timer::CallBackOfIntervalTimer(float space, bool ignore, int count, TimerCallBack cb,
                                           std::vector<engine::Value> objs) {
  return AddTimer(space, ignore, count, nullptr, std::move(cb), std::move(objs));
}
TimerHandle Timer::CallBackOfIntervalTimer(float space, bool ignore, int count, const std::string& name,
                                           TimerCallBack cb, std::vector<engine::Value> objs) {
  return AddTimer(space, ignore, count, &name, std::move(cb), std::move(objs));
}

void Timer::Call(TimerEvent& timer) {
  if (timer.m_callBack.Empty()) return;
  // Copies, so that a callback that destroys or resets its own timer works on intact data.
  TimerCallBack cb = timer.m_callBack;
  std::vector<engine::Value> objs = timer.m_objs;
  engine::Guarded("", [&] { cb.Raise(TimerArgs(objs)); });
}

void Timer::DestroyTimer(const TimerHandle& timer, bool isCallBack) {
  auto& timers = Timers();
  auto it = timer ? std::find(timers.begin(), timers.end(), timer) : timers.end();
  if (it == timers.end()) {
    engine::Debug::LogError("Timer DestroyTimer error: dont exist timer " + (timer ? timer->ToString() : std::string()));
    return;
  }
  // The argument may refer to the list's own element, which the callback or the erase below can
  // take away; this copy keeps the timer alive to the end.
  TimerHandle keep = timer;
  if (isCallBack) Call(*keep);
  // The callback may have destroyed it already.
  if (auto again = std::find(timers.begin(), timers.end(), keep); again != timers.end()) {
    timers.erase(again);
    // Counted only for a real erase, since Update moves its index back by exactly this difference.
    ++S().removals;
  }
}

// Matches are collected first because a callback can change the list. One that an earlier callback
// already destroyed is skipped, which avoids a false error in the log.
void Timer::DestroyTimer(const std::string& timerName, bool isCallBack) {
  std::vector<TimerHandle> named;
  for (const auto& t : Timers())
    if (t->m_timerName == timerName) named.push_back(t);
  for (const auto& t : named) {
    auto& timers = Timers();
    if (std::find(timers.begin(), timers.end(), t) == timers.end()) continue;
    DestroyTimer(t, isCallBack);
  }
}

// The callbacks run over a copy of the list, so they may add or destroy timers. Whatever they add
// is cleared too, without being called.
void Timer::DestroyAllTimer(bool isCallBack) {
  if (isCallBack) {
    auto all = Timers();
    for (const auto& t : all) Call(*t);
  }
  // Counting the whole list sends a running Update back to the start: with five timers cleared at
  // index 2, the index becomes -1 and the loop goes on at 0, where timers added after the clear
  // will stand.
  S().removals += static_cast<std::int64_t>(Timers().size());
  Timers().clear();
}

// Restarts the wait and the repeat count but leaves step_ alone, so the timer does not advance a
// second time in the current step. When called from the timer's own callback, Update still counts
// that call afterwards: a count of 3 goes on from 1.
void Timer::ResetTimer(const TimerHandle& timer) {
  auto& timers = Timers();
  if (!timer || std::find(timers.begin(), timers.end(), timer) == timers.end()) {
    engine::Debug::LogError("Timer ResetTimer error: dont exist timer " + (timer ? timer->ToString() : std::string()));
    return;
  }
  timer->m_currentTimer = 0;
  timer->m_currentRepeat = 0;
  timer->m_isDone = false;
}

void Timer::ResetTimer(const std::string& timerName) {
  for (const auto& t : Timers())
    if (t->m_timerName == timerName) ResetTimer(t);
}

bool Timer::GetIsExistTimer(const std::string& timerName) {
  const auto& timers = Timers();
  return std::any_of(timers.begin(), timers.end(), [&](const TimerHandle& t) { return t->m_timerName == timerName; });
}

// With several timers of one name, the one added first is returned.
TimerHandle Timer::GetTimer(const std::string& timerName) {
  for (const auto& t : Timers())
    if (t->m_timerName == timerName) return t;
  throw engine::Exception("Get Timer  Exception not find ->" + timerName + "<-");
}

std::size_t Timer::Count() { return Timers().size(); }

void Timer::Update() {
  auto& timers = Timers();
  const float scaled = engine::Time::DeltaTime();
  const float unscaled = engine::Time::UnscaledDeltaTime();
  const std::int64_t step = ++S().step;
  // Walked by index, with the size read again on each pass, because a callback can append to the
  // list and move its storage.
  for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(timers.size()); ++i) {
    TimerHandle t = timers[static_cast<std::size_t>(i)];  // held: a callback may remove it from the list
    // Going back can overshoot. In A, B, C, if B's callback destroys C, the index drops from 1 to
    // 0 and the loop meets B again; its stamp stops a second advance. If B destroys A instead, the
    // same move lands on C.
    if (t->step_ == step) continue;  // already advanced in this step before the list moved
    t->step_ = step;
    t->m_currentTimer += t->m_isIgnoreTimeScale ? unscaled : scaled;
    if (t->m_currentTimer >= t->m_timerSpace) t->m_isDone = true;
    if (!t->m_isDone) continue;
    const std::int64_t removals_before = S().removals;
    Call(*t);
    // Entries the callback removed shift the rest back: step back as far, so that none is skipped.
    std::ptrdiff_t back = static_cast<std::ptrdiff_t>(S().removals - removals_before);
    // With a count of 3, the calls leave 1, 2 and 3 here, and the third one removes the timer.
    if (t->m_repeatCount >= 1) t->m_currentRepeat += 1;
    // 0 calls counted against a count of 0, N against N: done. A negative count is never reached.
    if (t->m_currentRepeat != t->m_repeatCount) {
      t->m_isDone = false;
      t->m_currentTimer = 0;
    } else if (auto it = std::find(timers.begin(), timers.end(), t); it != timers.end()) {
      // Not found when the callback destroyed its own timer; that removal is already part of back.
      timers.erase(it);
      ++back;
    }
    i = std::max<std::ptrdiff_t>(i - back, -1);
  }
}

void Timer::ResetForTests() { S() = State{}; }

}  // namespace core
