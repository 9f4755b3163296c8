/*
 * Fills AppConfigManager at launch: one object stores the two data assets there, the other
 * restores the first-login, sound and vibration switches from the player preferences.
 */
#include "game/global_logics.h"

#include "engine/base/log.h"
#include "engine/base/player_prefs.h"
#include "game/app_config_manager.h"

namespace game {

void GLReadConfig::Init() {
  // A failed load stores null here and does not stop the second asset from loading.
  AppConfigManager::mWeaponDataScriptObj = LoadDataAsset<WeaponDataScriptObj>("NorWeaponDataScriptObj");
  AppConfigManager::mPlanetDataScriptObj = LoadDataAsset<PlanetDataScriptObj>("NorPlanetDataScriptObj");
}

void GLUserConfigManager::Init() {
  using engine::PlayerPrefs;
  // This key alone decides whether saved settings are read; without it all three switches are
  // turned on, whatever else is stored.
  if (PlayerPrefs::HasKey(AppConfigManager::KeyUserFirstLogin)) {
    if (PlayerPrefs::GetInt(AppConfigManager::KeyUserFirstLogin, 0) == 1) {
      engine::Debug::Log("用户第一次登录");
      AppConfigManager::SetIsUserFirstLogin(true);
    } else {
      AppConfigManager::SetIsUserFirstLogin(false);
    }
    // A missing key counts as on: no key gives true, a stored 1 gives true, a stored 0 gives
    // false.
    AppConfigManager::SetIsSoundOpen(!PlayerPrefs::HasKey(AppConfigManager::KeySoundOpen) ||
                                     PlayerPrefs::GetInt(AppConfigManager::KeySoundOpen, 0) == 1);
    AppConfigManager::SetIsVibrateOpen(!PlayerPrefs::HasKey(AppConfigManager::KeyVibrateOpen) ||
                                       PlayerPrefs::GetInt(AppConfigManager::KeyVibrateOpen, 0) == 1);
  } else {
    // First run on this device.
    engine::Debug::Log("用户第一次登录");
    AppConfigManager::SetIsUserFirstLogin(true);
    AppConfigManager::SetIsSoundOpen(true);
    AppConfigManager::SetIsVibrateOpen(true);
  }
}

}  // namespace game
