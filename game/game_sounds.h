#pragma once
// The game's 2D sounds in one place: effects (clicks, strikes) through the core's sound slot, which the
// audio facade fills (so tests can listen there), and music on a numbered channel through the facade.
// Both stay silent while the game's sound switch is off.

#include <string>
#include <string_view>

#include "audio/audio_play_manager.h"
#include "core/app/audio_slots.h"

namespace game {

struct GameSounds {
  // An effect at full volume, no delay, normal pitch.
  static void PlaySFX2D(std::string_view name) {
    if (const auto& play = core::AudioSlots::Slots().play_sfx) play(name);
  }
  // A clip as music on `channel`, once, full volume, no fade or delay.
  static void PlayMusic2D(std::string_view name, int channel) {
    audio::AudioPlayManager::PlayMusic2D(std::string(name), channel, 1, false, 0, 0, "", 1);
  }
};

}  // namespace game
