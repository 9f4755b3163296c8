/*
 * Connects the object's button, if it has one, to ButtonClick at start; a click reports the weapon
 * first and then plays the sound.
 */
#include "game/btn_weapon_select.h"

#include "engine/scene/scene_object.h"
#include "engine/ui/ui_controls.h"
#include "game/game_sounds.h"

namespace game {

void BtnWeaponSelect::OnStarted() {
  if (auto* button = Owner().GetComponent<engine::Button>())
    button->onClick.Add<&BtnWeaponSelect::ButtonClick>(this, Life());
}

void BtnWeaponSelect::ButtonClick() {
  if (!OnClick.Empty()) OnClick.Raise(CurWeaponType);
  GameSounds::PlaySFX2D("button");
}

}  // namespace game
