#pragma once
// Time: the clock the world advances once per frame. Scaled time follows the time scale; unscaled and
// real time do not. Read from the main thread.

#include <cstdint>

namespace engine {

struct TimeState {
  float delta = 0;
  float unscaled_delta = 0;
  float time_scale = 1;
  double time = 0;
  double unscaled_time = 0;
  std::int64_t frame_count = 0;
  float fixed_delta = 0.02f;
  double fixed_accumulator = 0;
  bool in_fixed = false;
};

class Time {
 public:
  static float DeltaTime() { return s_.delta; }
  static float UnscaledDeltaTime() { return s_.unscaled_delta; }
  static float TimeScale() { return s_.time_scale; }
  static void SetTimeScale(float scale) { s_.time_scale = scale < 0 ? 0 : scale; }
  static double TimeSinceStart() { return s_.time; }                 // scaled seconds
  static double UnscaledTime() { return s_.unscaled_time; }           // unscaled seconds
  static double RealtimeSinceStartup() { return s_.unscaled_time; }   // the loop's own clock
  static std::int64_t FrameCount() { return s_.frame_count; }
  static float FixedDeltaTime() { return s_.fixed_delta; }
  static void SetFixedDeltaTime(float dt) { s_.fixed_delta = dt > 0 ? dt : s_.fixed_delta; }
  static bool InFixedStep() { return s_.in_fixed; }

 private:
  friend class World;
  using State = TimeState;
  static inline TimeState s_{};
};

}  // namespace engine
