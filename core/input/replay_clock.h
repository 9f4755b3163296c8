#pragma once
// ReplayClock: the time base of input recording and replay, in seconds, and whether a recorded run is being
// replayed. Input events stamp themselves with the clock; it stays 0 unless the developer replay tool drives
// it. The replay flag is for code below the replay tool that must behave differently during a replay (the
// guide keeps its debug key off); only the replay tool sets it.

namespace core {

class ReplayClock {
 public:
  static float CurrentTime() { return s_time; }
  static void SetCurrentTime(float t) { s_time = t; }

  static bool IsReplay() { return s_isReplay; }
  static void SetIsReplay(bool replay) { s_isReplay = replay; }

 private:
  static inline float s_time = 0;
  static inline bool s_isReplay = false;
};

}  // namespace core
