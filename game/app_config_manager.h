#pragma once
// AppConfigManager: what the whole game shares. The current planet and weapon control, the sound,
// vibration and first-start switches, the coin count and the three daily lottery draw counters, and the two
// data assets with their lookups. Every setting is class-wide and lives for the whole process; the
// singleton's instance holds nothing.
//
// The switches are kept in player preferences and read back at launch (GLUserConfigManager). The coin
// count and the draw counters are written on every change but deliberately not read back: each run starts
// with 0 coins and the draws 2, 10 and 8.

#include <boost/describe/class.hpp>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "core/app/game_types.h"
#include "core/app/singleton.h"
#include "engine/assets/assets.h"
#include "game/game_data.h"

namespace game {

class WeaponControlBase;

class AppConfigManager : public core::SceneSingleton<AppConfigManager> {
 public:
  static constexpr const char* KeyUserFirstLogin = "KeyUserFirstLogin";
  static constexpr const char* KeySoundOpen = "KeySoundOpen";
  static constexpr const char* KeyVibrateOpen = "KeyVibrateOpen";
  static constexpr const char* KeyPlayerCoinNum = "KeyPlayerCoinNum";
  static constexpr const char* KeyRemainFreeDrawLotteryTimes = "KeyRemainFreeDrawLotteryTimes";
  static constexpr const char* KeyRemainCoinDrawLotteryTimes = "KeyRemainCoinDrawLotteryTimes";
  static constexpr const char* KeyRemainADDrawLotteryTimes = "KeyRemainADDrawLotteryTimes";
  static constexpr const char* KeyLastLoginDateTime = "KeyLastLoginDateTime";
  static constexpr const char* KeyRealTimeStap = "KeyRealTimeStap";

  // Class-wide settings with their start values.
  static inline PlanetType CurSelectPlanetType = PlanetType::Earth;
  static inline std::shared_ptr<const WeaponDataScriptObj> mWeaponDataScriptObj;
  static inline std::map<PlanetType, std::shared_ptr<engine::Texture2D>> mPlanetTexs;
  static inline std::shared_ptr<const PlanetDataScriptObj> mPlanetDataScriptObj;
  static inline bool isSoundOpen = true;
  static inline bool isVibrateOpen = true;
  static inline bool isUserFirstLogin = false;
  static inline int mUserCoinNum = 0;
  static inline int mRemainFreeDrawLotteryTimes = 2;
  static inline int mRemainCoinDrawLotteryTimes = 10;
  static inline int mRemainADsDrawLotteryTimes = 8;
  static inline std::string ContactInformation;
  // The control in use; the player controller owns its controls and shares the current one here.
  static inline std::shared_ptr<WeaponControlBase> curSelectWeaponControl;

  // The first weapon row whose ID is the type's name; null when none matches. Throws when the weapon data
  // asset is not loaded. The row keeps the asset alive.
  static std::shared_ptr<const WeaponData> GetWeaponData(WeaponType type);
  // The first planet row of that type; null when none matches. Throws when the planet asset is not loaded.
  static std::shared_ptr<const PlanetData> GetPlanetData(PlanetType type);
  // The planet's selection picture, loaded on first request and kept for the process. Throws for a
  // planet without a row; a picture that fails to load gives null and is asked for again next time.
  static std::shared_ptr<engine::Texture2D> GetPlanetTex(PlanetType type);

  static bool IsSoundOpen() { return isSoundOpen; }
  static void SetIsSoundOpen(bool value);
  static bool IsVibrateOpen() { return isVibrateOpen; }
  static void SetIsVibrateOpen(bool value);
  static bool IsUserFirstLogin() { return isUserFirstLogin; }
  static void SetIsUserFirstLogin(bool value);
  static int RemainFreeDrawLotteryTimes() { return mRemainFreeDrawLotteryTimes; }
  static void SetRemainFreeDrawLotteryTimes(int value);
  static int RemainCoinDrawLotteryTimes() { return mRemainCoinDrawLotteryTimes; }
  static void SetRemainCoinDrawLotteryTimes(int value);
  static int RemainADsDrawLotteryTimes() { return mRemainADsDrawLotteryTimes; }
  static void SetRemainADsDrawLotteryTimes(int value);
  static int UserCoinNum() { return mUserCoinNum; }
  // A gain of at least one coin over a non-zero count plays "gold" and raises AddPlayerCoinNum with the
  // gain; every change raises UpdatePlayerCoinNum with the new count and writes it.
  static void SetUserCoinNum(int value);

  static const std::shared_ptr<WeaponControlBase>& CurSelectWeaponControl() { return curSelectWeaponControl; }
  // Unloads the control in use (also when it is `value` itself), then keeps `value`; the caller loads it.
  // A template so that this header needs the control class only where the setter is used.
  template <class Control>
  static void SetCurSelectWeaponControl(std::shared_ptr<Control> value) {
    using Base = std::conditional_t<true, WeaponControlBase, Control>;  // the base, looked up when used
    if (Base* in_use = curSelectWeaponControl.get()) in_use->Unload();
    curSelectWeaponControl = std::move(value);
  }

  // Every setting back to its start value. For tests.
  static void ResetForTests();

  BOOST_DESCRIBE_CLASS(AppConfigManager, (core::SceneSingleton<AppConfigManager>), (), (), ())
};

}  // namespace game
