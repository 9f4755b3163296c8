/*
 * Registers four audio components with the type registry, then fills two core slots with lambdas
 * that call the facade.
 */
#include "audio/register_types.h"

#include <string>

#include "audio/audio_button_click.h"
#include "audio/audio_group_system.h"
#include "audio/audio_manager.h"
#include "audio/audio_play_manager.h"
#include "core/app/application_manager.h"
#include "core/app/audio_slots.h"
#include "engine/reflect/type_registry.h"

namespace audio {

void RegisterAudioTypes() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<AudioPlayManager>();
  registry.Register<AudioButtonClickComponent>();
  registry.Register<AudioManager>();
  registry.Register<AudioGroupSystem>();
  core::ApplicationManager::Slots().audio_init = [] { AudioPlayManager::Init(); };
  // The name is copied into a string, as PlaySFX2D takes no view. Going through that call keeps
  // these sounds under the sound switch.
  core::AudioSlots::Slots().play_sfx = [](std::string_view name) {
    AudioPlayManager::PlaySFX2D(std::string(name), 1, 0, 1, "");
  };
}

}  // namespace audio
