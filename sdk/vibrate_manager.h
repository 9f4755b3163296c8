#pragma once
// VibrateManager: one vibration pulse, or a repeating pulse every half second, both obeying the game's
// vibration switch. The switch belongs to the game, which sits above this folder, so it is read through a
// slot the game fills; unfilled, vibration is on (the game's own default).

#include <functional>

namespace sdk {

class VibrateManager {
 public:
  static std::function<bool()>& VibrateSwitch();

  static void VibrateOneShot();
  static void StartVibrate();  // adds one more "Vibrate" timer per call
  static void StopVibrate();   // destroys every "Vibrate" timer, whatever the switch

 private:
  static bool IsOpen();
};

}  // namespace sdk
