#include "game/register_window_types.h"

#include "audio/sound_switch.h"
#include "core/net/http_time_manager.h"
#include "engine/input/input.h"
#include "engine/reflect/type_registry.h"
#include "game/app_config_manager.h"
#include "game/btn_weapon_select.h"
#include "game/game_data.h"
#include "game/game_statuses.h"
#include "game/global_logics.h"
#include "game/home_window.h"
#include "game/marionette_view.h"
#include "game/menu_window.h"
#include "game/play_window.h"
#include "game/tips_window.h"
#include "game/user_agreement_window.h"
#include "sdk/ad_manager.h"
#include "sdk/vibrate_manager.h"

namespace game {

void RegisterWindowTypes() {
  auto& registry = engine::TypeRegistry::Instance();
  RegisterGameDataTypes();
  registry.Register<AppConfigManager>();
  // A new day by web time refills the daily draws.
  core::HTTPTimeManager::Slots().refresh_draw_lottery_times = [] {
    AppConfigManager::SetRemainFreeDrawLotteryTimes(2);
    AppConfigManager::SetRemainCoinDrawLotteryTimes(10);
    AppConfigManager::SetRemainADsDrawLotteryTimes(8);
  };
  registry.Register<GLReadConfig>();
  registry.Register<GLUserConfigManager>();
  RegisterGameStatuses();
  registry.Register<UserAgreementWindow>();
  registry.Register<HomeWindow>();
  registry.Register<PlayWindow>();
  registry.Register<MenuWindow>();
  registry.Register<TipsWindow>();
  registry.Register<BtnWeaponSelect>();
  registry.Register<MarionetteView>();

  // 2D music and effects stay silent while the game's sound switch is off.
  audio::SoundSwitch::Slots().isSoundOpen = [] { return AppConfigManager::isSoundOpen; };
  // The vibration service obeys the game's switch before every pulse.
  sdk::VibrateManager::VibrateSwitch() = [] { return AppConfigManager::isVibrateOpen; };
  // The idle advert counts the player's touches.
  sdk::ADManager::TouchCountSource() = [] { return engine::Input::TouchCount(); };
}

}  // namespace game
