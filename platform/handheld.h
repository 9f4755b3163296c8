#pragma once
// The handheld's vibration motor. The stand-in counts pulses so that runs and tests can see them.

#include <cstdint>

namespace platform {

class Handheld {
 public:
  static void Vibrate();                 // one short pulse
  static std::int64_t VibrationCount();  // pulses since start (or the last reset)
  static void ResetForTests();
};

}  // namespace platform
