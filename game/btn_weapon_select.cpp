#include "game/btn_weapon_select.h"

#include "audio/audio_play_manager.h"
#include "engine/scene_object.h"
#include "engine/ui_controls.h"

namespace game {

void BtnWeaponSelect::OnStarted() {
  if (auto* button = Owner().GetComponent<engine::Button>())
    button->onClick.Add<&BtnWeaponSelect::ButtonClick>(this, Life());
}

void BtnWeaponSelect::ButtonClick() {
  if (!OnClick.Empty()) OnClick.Raise(CurWeaponType);
  audio::AudioPlayManager::PlaySFX2D("button", 1, 0, 1, "");
}

}  // namespace game
