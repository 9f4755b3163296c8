#pragma once
// The sounds the core asks for, one slot each; the audio service fills them in its own Init. An unfilled
// slot is skipped, so the core runs silent without it.

#include <functional>
#include <string_view>

namespace core {

struct AudioSlots {
  // A 2D sound effect by name at full volume, no delay, normal pitch.
  std::function<void(std::string_view name)> play_sfx;

  static AudioSlots& Slots() {
    static AudioSlots slots;
    return slots;
  }
};

}  // namespace core
