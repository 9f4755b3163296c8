// The game's settings: the switches read at launch, the coin and draw counters, the data lookups.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/net/http_time_manager.h"
#include "core/events/event_keys.h"
#include "core/events/global_event.h"
#include "engine/base/player_prefs.h"
#include "game/app_config_manager.h"
#include "game/global_logics.h"
#include "game/weapon_controls.h"
#include "audio/audio_play_manager.h"
#include "sdk/vibrate_manager.h"
#include "game_fixture.h"

namespace {

using engine::PlayerPrefs;
using game::AppConfigManager;
using game::PlanetType;
using game::WeaponType;

// Checks the game's settings, which live in static members of AppConfigManager and are mirrored in
// PlayerPrefs. A launch is imitated by GLUserConfigManager's Init, which reads the switches from
// the preferences but starts the counters afresh; the setters then write changes back. The weapon
// and planet lookups depend on data assets that GLReadConfig's Init loads, so tests that expect
// rows call it first. Other tests follow a setting to its effects: events, sounds, the vibration
// switch and the unloading of a weapon control.
class SettingsTest : public testing_support::GameFixture {};

// What the preferences hold before a launch, and what the switches and keys read after it.
struct LaunchCase {
  const char* name;
  std::optional<int> first_login, sound, vibrate;  // stored before the launch; empty: key absent
  bool want_first_login, want_sound, want_vibrate;
  bool want_first_login_log;
};

TEST_F(SettingsTest, SwitchesAreReadAtLaunchAndAllThreeKeysWritten) {
  const LaunchCase cases[] = {
      {"fresh install", {}, {}, {}, true, true, true, true},
      {"agreement left unanswered", 1, 1, 1, true, true, true, true},
      {"answered, sound off, vibration never stored", 0, 0, {}, false, false, true, false},
      {"answered, vibration off", 0, {}, 0, false, true, false, false},
      {"a value other than 1 reads as off", 0, 7, 2, false, false, false, false},
  };
  for (const LaunchCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so preferences, static settings and log are all cleared between
    // them. Without the log clearing, the first-login message of the first two cases would still
    // be found in the third, which expects none.
    PlayerPrefs::DeleteAll();
    AppConfigManager::ResetForTests();
    log.Clear();
    // Tests whether a value is given, not whether it is non-zero: a stored 0 is written, and only
    // an empty optional leaves the key absent.
    if (c.first_login) PlayerPrefs::SetInt(AppConfigManager::KeyUserFirstLogin, *c.first_login);
    if (c.sound) PlayerPrefs::SetInt(AppConfigManager::KeySoundOpen, *c.sound);
    if (c.vibrate) PlayerPrefs::SetInt(AppConfigManager::KeyVibrateOpen, *c.vibrate);

    game::GLUserConfigManager().Init();

    EXPECT_EQ(AppConfigManager::isUserFirstLogin, c.want_first_login);
    EXPECT_EQ(AppConfigManager::isSoundOpen, c.want_sound);
    EXPECT_EQ(AppConfigManager::isVibrateOpen, c.want_vibrate);
    // The fallback of -1 tells a missing key from a stored 0, so these checks prove that the
    // launch wrote the key. Odd values are normalised on the way: a sound setting of 7 reads as
    // off and is stored back as 0.
    EXPECT_EQ(PlayerPrefs::GetInt(AppConfigManager::KeyUserFirstLogin, -1), c.want_first_login ? 1 : 0);
    EXPECT_EQ(PlayerPrefs::GetInt(AppConfigManager::KeySoundOpen, -1), c.want_sound ? 1 : 0);
    EXPECT_EQ(PlayerPrefs::GetInt(AppConfigManager::KeyVibrateOpen, -1), c.want_vibrate ? 1 : 0);
    EXPECT_EQ(log.Contains("用户第一次登录"), c.want_first_login_log);
  }
}

TEST_F(SettingsTest, CountersStartFreshWhateverThePreferencesHold) {
  PlayerPrefs::SetInt(AppConfigManager::KeyPlayerCoinNum, 500);
  PlayerPrefs::SetInt(AppConfigManager::KeyRemainFreeDrawLotteryTimes, 0);
  PlayerPrefs::SetInt(AppConfigManager::KeyRemainCoinDrawLotteryTimes, 0);
  PlayerPrefs::SetInt(AppConfigManager::KeyRemainADDrawLotteryTimes, 0);
  game::GLUserConfigManager().Init();
  // The stored 500 coins and the zero draws are ignored: Init sets the counters to their starting
  // values instead of reading them.
  EXPECT_EQ(AppConfigManager::UserCoinNum(), 0);
  EXPECT_EQ(AppConfigManager::RemainFreeDrawLotteryTimes(), 2);
  EXPECT_EQ(AppConfigManager::RemainCoinDrawLotteryTimes(), 10);
  EXPECT_EQ(AppConfigManager::RemainADsDrawLotteryTimes(), 8);

  AppConfigManager::SetRemainFreeDrawLotteryTimes(1);
  AppConfigManager::SetRemainCoinDrawLotteryTimes(9);
  AppConfigManager::SetRemainADsDrawLotteryTimes(7);
  EXPECT_EQ(PlayerPrefs::GetInt(AppConfigManager::KeyRemainFreeDrawLotteryTimes), 1);
  EXPECT_EQ(PlayerPrefs::GetInt(AppConfigManager::KeyRemainCoinDrawLotteryTimes), 9);
  EXPECT_EQ(PlayerPrefs::GetInt(AppConfigManager::KeyRemainADDrawLotteryTimes), 7);
}

TEST_F(SettingsTest, ANewDayByWebTimeRefillsTheDraws) {
  // None of 0, 1 and 2 equals its full count of 2, 10 and 8, so a counter left unfilled would
  // show.
  AppConfigManager::SetRemainFreeDrawLotteryTimes(0);
  AppConfigManager::SetRemainCoinDrawLotteryTimes(1);
  AppConfigManager::SetRemainADsDrawLotteryTimes(2);
  PlayerPrefs::SetString(core::HTTPTimeManager::KeyLastLoginDateTime, "2020-01-01");
  // The date is handed over as HTTP header text, so no request is needed. 17 December 2020 differs
  // from the stored 1 January, which makes it a new day.
  core::HTTPTimeManager::Instance().CheckDay(std::string("Thu, 17 Dec 2020 12:00:00 GMT"));
  EXPECT_EQ(AppConfigManager::RemainFreeDrawLotteryTimes(), 2);
  EXPECT_EQ(AppConfigManager::RemainCoinDrawLotteryTimes(), 10);
  EXPECT_EQ(AppConfigManager::RemainADsDrawLotteryTimes(), 8);
  EXPECT_EQ(PlayerPrefs::GetInt(AppConfigManager::KeyRemainCoinDrawLotteryTimes), 10);
  EXPECT_TRUE(log.Contains("刷新每日剩余抽奖次数！"));
}

TEST_F(SettingsTest, CoinChangesChimeOnlyOnAGainOverANonZeroCount) {
  audio::AudioPlayManager::Init();
  std::vector<int> added, updated;
  // This event carries the amount gained, while the one below carries the new total.
  core::GlobalEvent::AddEvent(core::EnumUIMsg::AddPlayerCoinNum, core::EventHandle([&](core::EventArgs a) {
                                added.push_back(a[0].As<int>());
                              }));
  core::GlobalEvent::AddEvent(core::EnumUIMsg::UpdatePlayerCoinNum, core::EventHandle([&](core::EventArgs a) {
                                updated.push_back(a[0].As<int>());
                              }));

  AppConfigManager::SetUserCoinNum(5);  // first gain from zero: silent
  Frames(1);
  EXPECT_EQ(MusicOn(0), "");
  EXPECT_TRUE(added.empty());
  AppConfigManager::SetUserCoinNum(8);
  Frames(1);
  EXPECT_EQ(MusicOn(0), "gold");
  AppConfigManager::SetUserCoinNum(6);  // a loss: only the update

  // Only the step from 5 to 8 counts as a gain here, hence the single 3. The first 5 started from
  // zero and the 6 is a loss, yet both still reach the update list.
  EXPECT_EQ(added, std::vector<int>{3});
  EXPECT_EQ(updated, (std::vector<int>{5, 8, 6}));
  EXPECT_TRUE(log.Contains("获得金币3"));
  EXPECT_EQ(PlayerPrefs::GetInt(AppConfigManager::KeyPlayerCoinNum), 6);
}

TEST_F(SettingsTest, TheSoundSwitchSilencesNew2DSoundOnly) {
  audio::AudioPlayManager::Init();
  // Started while the sound switch is still on; the order matters, as the test is about sound
  // already playing when the switch goes off.
  audio::AudioPlayManager::PlayMusic2D("music_loop", 1, 1, true, 0);
  AppConfigManager::SetIsSoundOpen(false);
  // Would be silent even with sound on, since it starts from zero. It only sets up a non-zero
  // count, so that the step to 9 would chime if the switch were ignored.
  AppConfigManager::SetUserCoinNum(5);
  AppConfigManager::SetUserCoinNum(9);  // a gain, but silent
  audio::AudioPlayManager::PlaySFX2D("button");
  Frames(1);
  EXPECT_EQ(MusicOn(0), "");
  EXPECT_TRUE(EffectsPlaying().empty());
  EXPECT_EQ(MusicOn(1), "music_loop");  // what already played goes on
}

TEST_F(SettingsTest, DataAssetsGiveOneRowPerWeaponAndPlanet) {
  game::GLReadConfig().Init();
  ASSERT_TRUE(AppConfigManager::mWeaponDataScriptObj);
  ASSERT_TRUE(AppConfigManager::mPlanetDataScriptObj);
  EXPECT_EQ(AppConfigManager::mWeaponDataScriptObj->WeaponDatas.size(), 5u);
  EXPECT_EQ(AppConfigManager::mPlanetDataScriptObj->PlanetDatas.size(), 8u);
  // Pins each enum value to the ID of its row, so reordering the enum or the asset's types shows
  // up here.
  const std::pair<WeaponType, const char*> weapons[] = {{WeaponType::FallingStone, "FallingStone"},
                                                        {WeaponType::Missile, "Missile"},
                                                        {WeaponType::Moon, "Moon"},
                                                        {WeaponType::Laser, "Laser"},
                                                        {WeaponType::FallingStones, "FallingStones"}};
  for (auto [type, id] : weapons) {
    auto row = AppConfigManager::GetWeaponData(type);
    // Fatal on purpose: the row is dereferenced next.
    ASSERT_TRUE(row) << id;
    EXPECT_EQ(row->ID, id);
    EXPECT_FALSE(row->TemplateName.empty()) << id;
    EXPECT_GT(row->RangeOfBoom, 0) << id;
  }
  // The enum values are taken to run from 0 to 7 without gaps, one for each of the eight rows.
  for (int i = 0; i < 8; ++i) {
    auto row = AppConfigManager::GetPlanetData(static_cast<PlanetType>(i));
    ASSERT_TRUE(row) << i;
    EXPECT_EQ(static_cast<int>(row->CurPlanetType), i);
    EXPECT_FALSE(row->PlanetName.empty());
  }
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(SettingsTest, LookupsWithoutTheirAssetAreErrorsAndUnknownTypesNull) {
  // No asset has been loaded in this test, and a lookup without its asset throws instead of
  // returning null.
  EXPECT_THROW(AppConfigManager::GetWeaponData(WeaponType::Laser), engine::Exception);
  EXPECT_THROW(AppConfigManager::GetPlanetData(PlanetType::Earth), engine::Exception);
  // Assets that exist but hold no rows turn the same lookups into a plain null, so callers must
  // tell the two outcomes apart.
  AppConfigManager::mWeaponDataScriptObj = std::make_shared<const game::WeaponDataScriptObj>();
  AppConfigManager::mPlanetDataScriptObj = std::make_shared<const game::PlanetDataScriptObj>();
  EXPECT_EQ(AppConfigManager::GetWeaponData(WeaponType::Laser), nullptr);
  EXPECT_EQ(AppConfigManager::GetPlanetData(PlanetType::Earth), nullptr);
  // Unlike the row lookup, the picture lookup throws when the planet has no row. The check below
  // makes sure the failed call left no entry in the cache.
  EXPECT_THROW(AppConfigManager::GetPlanetTex(PlanetType::Earth), engine::Exception);
  EXPECT_TRUE(AppConfigManager::mPlanetTexs.empty());
}

TEST_F(SettingsTest, MissingOrMalformedAssetLeavesItEmptyWithAnError) {
  // A failed load returns null and logs the asset's name; it does not throw.
  EXPECT_EQ(game::LoadDataAsset<game::WeaponDataScriptObj>("NoSuchAsset"), nullptr);
  EXPECT_TRUE(log.Contains("NoSuchAsset"));
  log.Clear();
  // A listed resource that is no text of the asset's shape (a picture).
  EXPECT_EQ(game::LoadDataAsset<game::WeaponDataScriptObj>("SelectPlanetEarth"), nullptr);
  EXPECT_TRUE(log.Contains("SelectPlanetEarth"));
}

TEST_F(SettingsTest, PlanetPictureIsLoadedOnceAndKept) {
  game::GLReadConfig().Init();
  auto first = AppConfigManager::GetPlanetTex(PlanetType::HuoXing);
  ASSERT_TRUE(first);
  EXPECT_GT(first->Width(), 0);
  // Compares handles, so the second call must return the very same texture, not an equal copy.
  EXPECT_EQ(AppConfigManager::GetPlanetTex(PlanetType::HuoXing), first);
  EXPECT_EQ(AppConfigManager::mPlanetTexs.size(), 1u);
}

TEST_F(SettingsTest, RowsCopyAndConstructInTheirDocumentedOrder) {
  // Neighbouring arguments of compatible types get different values, so swapping attack, range and
  // depth (3, 12.5, 9) or the last two names would fail a check.
  game::WeaponData w("Moon", "MoonTpl", 3, 12.5f, 9, "Vfx", "Snd");
  game::WeaponData copy = w.Clone();
  EXPECT_EQ(copy.TemplateVfxName, "Vfx");
  EXPECT_EQ(copy.AudioName, "Snd");
  EXPECT_EQ(copy.ATK, 3);
  EXPECT_FLOAT_EQ(copy.RangeOfBoom, 12.5f);
  EXPECT_FLOAT_EQ(copy.DepthOfBoom, 9);
  game::WeaponData defaults;
  EXPECT_EQ(defaults.ATK, 1);
  EXPECT_FLOAT_EQ(defaults.RangeOfBoom, 8);
  EXPECT_FLOAT_EQ(defaults.DepthOfBoom, 6);
  game::PlanetData p("4", PlanetType::ShuiXing, "Tpl", "Tex", 50, "水星");
  EXPECT_EQ(p.Clone().PlanetName, "水星");
  EXPECT_EQ(p.TextureSelectPlanet, "Tex");
  EXPECT_EQ(p.HP, 50);
  EXPECT_EQ(game::PlanetData().HP, 100);
}

// A control that counts its unloads.
class CountingControl : public game::WeaponControlBase {
 public:
  CountingControl() : WeaponControlBase(WeaponType::Moon) {}
  // Does not call the base, so the counter is the only effect of an unload.
  void Unload() override { ++unloads; }
  int unloads = 0;
};

TEST_F(SettingsTest, ChangingTheWeaponControlUnloadsTheOneInUseEvenWhenItStays) {
  game::GLReadConfig().Init();
  auto first = std::make_shared<CountingControl>();
  auto second = std::make_shared<CountingControl>();
  AppConfigManager::SetCurSelectWeaponControl(first);
  EXPECT_EQ(first->unloads, 0);
  // Choosing the control already in use still unloads it once, although it stays selected. An
  // Unload must therefore leave the control fit for further use.
  AppConfigManager::SetCurSelectWeaponControl(first);
  EXPECT_EQ(first->unloads, 1);
  EXPECT_EQ(AppConfigManager::CurSelectWeaponControl(), first);
  AppConfigManager::SetCurSelectWeaponControl(second);
  // The outgoing control is unloaded a second time, while the incoming one is left untouched.
  EXPECT_EQ(first->unloads, 2);
  EXPECT_EQ(second->unloads, 0);
  EXPECT_EQ(AppConfigManager::CurSelectWeaponControl(), second);
}

TEST_F(SettingsTest, VibrationServiceObeysTheGameSwitch) {
  ASSERT_TRUE(sdk::VibrateManager::VibrateSwitch());
  AppConfigManager::SetIsVibrateOpen(false);
  // The first call fetches the stored function and the second runs it. It reads the setting when
  // run, so a later change takes effect without installing it again.
  EXPECT_FALSE(sdk::VibrateManager::VibrateSwitch()());
  AppConfigManager::SetIsVibrateOpen(true);
  EXPECT_TRUE(sdk::VibrateManager::VibrateSwitch()());
}

}  // namespace
