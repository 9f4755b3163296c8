/*
 * Settings live in static members, and most setters change the member and write the same value to
 * player preferences in one call. The coin setter also raises events, so the order of its steps
 * matters to whoever listens. Lookups scan the rows of the two loaded data assets from the top,
 * and pictures found through them are cached by planet type.
 */
#include "game/app_config_manager.h"

#include "core/events/event_keys.h"
#include "core/events/global_event.h"
#include "engine/base/log.h"
#include "engine/base/player_prefs.h"
#include "engine/reflect/type_name.h"
#include "game/game_sounds.h"
#include "resources/resource_manager.h"

namespace game {

namespace {

// Falls back to the number as text for a value without a described enumerator, so a value of 99
// gives "99" and the callers' lookups or messages still work.
template <class E>
std::string MemberName(E value) {
  const auto* member = engine::TypeOf<E>().FindEnumMember(static_cast<std::int64_t>(value));
  return member ? member->name : std::to_string(static_cast<int>(value));
}

void WriteSwitch(const char* key, bool value) { engine::PlayerPrefs::SetInt(key, value ? 1 : 0); }

}  // namespace

std::shared_ptr<const WeaponData> AppConfigManager::GetWeaponData(WeaponType type) {
  if (!mWeaponDataScriptObj) throw engine::Exception("AppConfigManager: weapon data NorWeaponDataScriptObj is not loaded");
  const std::string id = MemberName(type);
  for (const WeaponData& row : mWeaponDataScriptObj->WeaponDatas)
    if (row.ID == id) return std::shared_ptr<const WeaponData>(mWeaponDataScriptObj, &row);
  return nullptr;
}

std::shared_ptr<const PlanetData> AppConfigManager::GetPlanetData(PlanetType type) {
  if (!mPlanetDataScriptObj) throw engine::Exception("AppConfigManager: planet data NorPlanetDataScriptObj is not loaded");
  for (const PlanetData& row : mPlanetDataScriptObj->PlanetDatas)
    if (row.CurPlanetType == type) return std::shared_ptr<const PlanetData>(mPlanetDataScriptObj, &row);
  return nullptr;
}

std::shared_ptr<engine::Texture2D> AppConfigManager::GetPlanetTex(PlanetType type) {
  // A cached picture is returned before the row lookup, so it needs no loaded planet asset.
  if (auto it = mPlanetTexs.find(type); it != mPlanetTexs.end()) return it->second;
  std::shared_ptr<const PlanetData> row = GetPlanetData(type);
  if (!row) throw engine::Exception("AppConfigManager: no planet data for " + MemberName(type));
  auto texture = res::ResourceManager::Load<engine::Texture2D>(row->TextureSelectPlanet);
  if (texture) mPlanetTexs.emplace(type, texture);
  return texture;
}

void AppConfigManager::SetIsSoundOpen(bool value) {
  isSoundOpen = value;
  WriteSwitch(KeySoundOpen, value);
}

void AppConfigManager::SetIsVibrateOpen(bool value) {
  isVibrateOpen = value;
  WriteSwitch(KeyVibrateOpen, value);
}

void AppConfigManager::SetIsUserFirstLogin(bool value) {
  isUserFirstLogin = value;
  WriteSwitch(KeyUserFirstLogin, value);
}

void AppConfigManager::SetRemainFreeDrawLotteryTimes(int value) {
  mRemainFreeDrawLotteryTimes = value;
  engine::PlayerPrefs::SetInt(KeyRemainFreeDrawLotteryTimes, value);
}

void AppConfigManager::SetRemainCoinDrawLotteryTimes(int value) {
  mRemainCoinDrawLotteryTimes = value;
  engine::PlayerPrefs::SetInt(KeyRemainCoinDrawLotteryTimes, value);
}

void AppConfigManager::SetRemainADsDrawLotteryTimes(int value) {
  mRemainADsDrawLotteryTimes = value;
  engine::PlayerPrefs::SetInt(KeyRemainADDrawLotteryTimes, value);
}

void AppConfigManager::SetUserCoinNum(int value) {
  // In 64 bits, so that a gain across the whole int range is still a gain.
  const std::int64_t gain = std::int64_t(value) - mUserCoinNum;
  // Going from 0 to 50 is silent, because the old count is 0; 50 to 80 announces a gain of 30; 80
  // to 60 only raises the update below.
  if (gain >= 1 && mUserCoinNum != 0) {
    GameSounds::PlayMusic2D("gold", 0);
    // Raised before the member changes, so a handler that calls UserCoinNum() here still reads the
    // old count.
    core::GlobalEvent::DispatchEvent(core::EnumUIMsg::AddPlayerCoinNum, static_cast<int>(gain));
    engine::Debug::Log("获得金币" + std::to_string(gain));
  }
  mUserCoinNum = value;
  core::GlobalEvent::DispatchEvent(core::EnumUIMsg::UpdatePlayerCoinNum, value);
  engine::PlayerPrefs::SetInt(KeyPlayerCoinNum, value);
}

// Assigns the members directly instead of using the setters, so no event is raised and the stored
// preferences stay as they are.
void AppConfigManager::ResetForTests() {
  CurSelectPlanetType = PlanetType::Earth;
  mWeaponDataScriptObj.reset();
  mPlanetTexs.clear();
  mPlanetDataScriptObj.reset();
  isSoundOpen = true;
  isVibrateOpen = true;
  isUserFirstLogin = false;
  mUserCoinNum = 0;
  mRemainFreeDrawLotteryTimes = 2;
  mRemainCoinDrawLotteryTimes = 10;
  mRemainADsDrawLotteryTimes = 8;
  ContactInformation.clear();
  curSelectWeaponControl.reset();
}

}  // namespace game
