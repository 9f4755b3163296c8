/*
 * Connects the click event of the button on the same object to a one-shot 2D effect.
 */
#include "audio/audio_button_click.h"

#include "audio/audio_play_manager.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_controls.h"
#include "resources/resources_config_manager.h"

namespace audio {

void AudioButtonClickComponent::OnCreated() {
  if (auto* button = Owner().GetComponent<engine::Button>())
    button->onClick.Add<&AudioButtonClickComponent::OnClick>(this, Life());
}

void AudioButtonClickComponent::OnClick() {
  // The name is looked up first, so an unknown one ends in an error log and is not passed to the
  // player.
  if (res::ResourcesConfigManager::GetIsExitRes(audioName))
    AudioPlayManager::PlaySFX2D(audioName, volume, 0, 1, "");
  else
    engine::Debug::LogError("不存在音频文件：" + audioName);
}

}  // namespace audio
