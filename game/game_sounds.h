#pragma once
// The two ways the game's settings and windows make sound: a 2D effect (the button click) and 2D music on
// a channel (the coin chime). Effects go through the core's audio slot; music through the slot below,
// which the audio service fills. Either unfilled is silent.

#include <functional>
#include <string_view>

#include "core/audio_slots.h"

namespace game {

struct GameSounds {
  // A 2D clip as music on `channel`, once, full volume, no fade or delay.
  std::function<void(std::string_view name, int channel)> play_music_2d;

  static GameSounds& Slots() {
    static GameSounds slots;
    return slots;
  }
  static void PlaySFX2D(std::string_view name) {
    if (auto& play = core::AudioSlots::Slots().play_sfx) play(name);
  }
  static void PlayMusic2D(std::string_view name, int channel) {
    if (auto& play = Slots().play_music_2d) play(name, channel);
  }
};

}  // namespace game
