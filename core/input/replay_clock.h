#pragma once
// ReplayClock: the time base of input recording and replay, in seconds. Input events stamp themselves with
// it; it stays 0 unless the developer replay tool drives it.

namespace core {

class ReplayClock {
 public:
  static float CurrentTime() { return s_time; }
  static void SetCurrentTime(float t) { s_time = t; }

 private:
  static inline float s_time = 0;
};

}  // namespace core
