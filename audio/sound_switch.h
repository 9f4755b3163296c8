#pragma once
// The game's sound switch, read by the 2D music and effect calls. The game stands above audio, so it
// fills this slot in its own start-up; while the slot is empty the sound counts as on.

#include <functional>

namespace audio {

struct SoundSwitch {
  std::function<bool()> isSoundOpen;

  static SoundSwitch& Slots() {
    static SoundSwitch slots;
    return slots;
  }
  static bool IsSoundOpen() {
    const auto& slot = Slots().isSoundOpen;
    return !slot || slot();
  }
};

}  // namespace audio
