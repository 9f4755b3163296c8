#pragma once
// Timer: delayed and repeating callbacks driven by the application's per-frame chain.
//
// A timer makes at most one call per frame however long the frame was; after a call its accumulated time
// restarts at 0 (the time beyond the interval is dropped). Repeat counts: 0 and 1 give one call, N gives N,
// a negative count calls until the timer is destroyed. Timers fire in the order they were added; one added
// by a callback during the step already advances in that step. Scaled timers stand still while the time
// scale is 0; unscaled ones do not.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/base/multicast.h"
#include "engine/reflect/value.h"

namespace core {

using TimerArgs = std::span<const engine::Value>;
using TimerCallBack = engine::Multicast<TimerArgs>;

class TimerEvent {
 public:
  std::string m_timerName;
  int m_repeatCount = 0;
  int m_currentRepeat = 0;
  bool m_isIgnoreTimeScale = false;
  TimerCallBack m_callBack;
  std::vector<engine::Value> m_objs;
  float m_timerSpace = 0;
  float m_currentTimer = 0;
  bool m_isDone = false;

  std::string ToString() const { return "TimerEvent"; }
  std::int64_t HashCode() const { return hash_code_; }

 private:
  friend class Timer;
  std::int64_t hash_code_ = 0;
  std::int64_t step_ = 0;  // the last per-frame step that advanced it
};

using TimerHandle = std::shared_ptr<TimerEvent>;

class Timer {
 public:
  static void Init();

  static TimerHandle AddTimer(float spaceTime, bool isIgnoreTimeScale, int callBackCount, const std::string* timerName,
                              TimerCallBack callBack, std::vector<engine::Value> objs = {});
  static TimerHandle AddTimer(float spaceTime, bool isIgnoreTimeScale, int callBackCount, const std::string& timerName,
                              TimerCallBack callBack, std::vector<engine::Value> objs = {}) {
    return AddTimer(spaceTime, isIgnoreTimeScale, callBackCount, &timerName, std::move(callBack), std::move(objs));
  }

  static TimerHandle DelayCallBack(float delayTime, TimerCallBack callBack, std::vector<engine::Value> objs = {});
  static TimerHandle DelayCallBack(float delayTime, bool isIgnoreTimeScale, TimerCallBack callBack,
                                   std::vector<engine::Value> objs = {});
  static TimerHandle CallBackOfIntervalTimer(float spaceTime, TimerCallBack callBack,
                                             std::vector<engine::Value> objs = {});
  static TimerHandle CallBackOfIntervalTimer(float spaceTime, bool isIgnoreTimeScale, TimerCallBack callBack,
                                             std::vector<engine::Value> objs = {});
  static TimerHandle CallBackOfIntervalTimer(float spaceTime, bool isIgnoreTimeScale, const std::string& timerName,
                                             TimerCallBack callBack, std::vector<engine::Value> objs = {});
  static TimerHandle CallBackOfIntervalTimer(float spaceTime, int callBackCount, TimerCallBack callBack,
                                             std::vector<engine::Value> objs = {});
  static TimerHandle CallBackOfIntervalTimer(float spaceTime, bool isIgnoreTimeScale, int callBackCount,
                                             TimerCallBack callBack, std::vector<engine::Value> objs = {});
  static TimerHandle CallBackOfIntervalTimer(float spaceTime, bool isIgnoreTimeScale, int callBackCount,
                                             const std::string& timerName, TimerCallBack callBack,
                                             std::vector<engine::Value> objs = {});

  static void DestroyTimer(const TimerHandle& timer, bool isCallBack = false);
  static void DestroyTimer(const std::string& timerName, bool isCallBack = false);
  static void DestroyAllTimer(bool isCallBack = false);
  static void ResetTimer(const TimerHandle& timer);
  static void ResetTimer(const std::string& timerName);
  static bool GetIsExistTimer(const std::string& timerName);
  static TimerHandle GetTimer(const std::string& timerName);  // throws when there is none
  static std::size_t Count();

  static void Update();

  static void ResetForTests();

 private:
  struct State;
  static State& S();
  static std::vector<TimerHandle>& Timers();
  static void Call(TimerEvent& timer);
};

}  // namespace core
