// The game's windows, played as a player would press their buttons, from the shipped window templates.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/application_status_manager.h"
#include "core/events/event_keys.h"
#include "core/events/global_event.h"
#include "engine/base/player_prefs.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_graphic.h"
#include "game/app_config_manager.h"
#include "game/marionette_view.h"
#include "game/menu_window.h"
#include "game/play_window.h"
#include "game/tips_window.h"
#include "game_fixture.h"
#include "ui/ui_manager.h"

namespace {

using core::EnumLogicMsg;
using core::WeaponType;
using game::AppConfigManager;

// Presses buttons by their path in the window tree and checks what follows: the current status,
// stored preferences, calls to the Android side, sounds, events and what is shown. Stored answers
// decide where a start leads, so a test writes them before it starts the game. Status changes and
// window animations take frames, which is why frames are run between a press and the next step.
// Recorders catch only what happens after they are added, so their place in a test decides what it
// counts.
constexpr const char* kRefusalTip = "需同意隐私政策&用户协议才能使用本软件";

class WindowsTest : public testing_support::GameFixture {
 protected:
  // Recording begins before the game starts, so clicks made on the way into play are in the list
  // too.
  WindowsTest() { RecordSounds(); }
  static std::string TextOf(const std::string& path) {
    engine::SceneObject* o = Shown(path);
    auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
    // A missing object or text component yields a marker string, so a comparison fails with a
    // readable value instead of dereferencing null.
    return t ? t->text : "<not shown>";
  }
  static engine::Vector3 AnchoredOf(const std::string& path) {
    engine::SceneObject* o = Shown(path);
    auto* r = o ? o->GetComponent<engine::RectTransform>() : nullptr;
    // Falls back to -1 on each axis when the object is not shown or has no rect transform.
    return r ? r->anchoredPosition3D : engine::Vector3{-1, -1, -1};
  }
  // A later start, through the splash and home into play.
  void StartInPlay() {
    // Must be stored before StartGame, or the start would stop at the agreement and wait for an
    // answer.
    engine::PlayerPrefs::SetInt(AppConfigManager::KeyUserFirstLogin, 0);
    StartGame(core::AppMode::Release);
    // An ASSERT in a helper returns from the helper only; the calling test goes on.
    ASSERT_TRUE(FramesUntilStatus("HomeStatus"));
    Frames(20);
    ASSERT_TRUE(Press("HomeWindow/BtnStart"));
    Frames(20);
    ASSERT_EQ(Status(), "PlayStatus");
  }
  std::vector<WeaponType> selected;
  // Call it before StartInPlay to catch the weapon chosen as play opens, or after it to see only
  // later choices.
  void RecordWeapons() {
    core::GlobalEvent::AddEvent(EnumLogicMsg::SelectWeapon, core::EventHandle([this](core::EventArgs a) {
                                  selected.push_back(a[0].As<WeaponType>());
                                }));
  }
  static std::string Cutin() {
    auto* w = ui::UIManager::GetUI<game::PlayWindow>();
    // Reads the view's current clip name, which stays the same after the clip has ended.
    return w && w->marionetteCtr ? w->marionetteCtr->Current() : "<none>";
  }
  static std::vector<std::string> Highlighted() {
    std::vector<std::string> on;
    // Results come in the order of this list, whatever was pressed. Comparing with a single name
    // therefore also proves that the other highlights are off.
    for (const char* b : {"BtnFallingStone", "BtnMissile", "BtnMoon", "BtnLaser", "BtnFallingStones"})
      if (Shown(std::string("PlayWindow/") + b + "/highLight")) on.push_back(b);
    return on;
  }
};

TEST_F(WindowsTest, RefusingInReleaseShowsTheTipAndKeepsAsking) {
  StartGame(core::AppMode::Release);
  Frames(3);
  ASSERT_TRUE(Shown("UserAgreementWindow/PanelUserAgreement"));
  // Two rounds show that a refusal leaves the panel usable and the question open, and that the tip
  // can be raised again while it is up.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(Press("BtnRefuse"));
    Frames(1);
    EXPECT_EQ(TextOf("TipsPanel/TextMsg"), kRefusalTip);
    EXPECT_TRUE(Shown("UserAgreementWindow/PanelUserAgreement"));
    EXPECT_TRUE(AppConfigManager::isUserFirstLogin);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(AppConfigManager::KeyUserFirstLogin), 1);
  }
  EXPECT_EQ(Status(), "UserAgreementStatus");
  EXPECT_EQ(sounds, (std::vector<std::string>{"button", "button"}));
  // 75 frames are 2.5 s at 30 a second, half a second more than the tip needs.
  Frames(75);  // the tip hides itself after 2 s
  EXPECT_FALSE(Shown("TipsPanel"));
}

// Where an object comes in the UI's drawing order (its place in a walk of the tree, parents before children,
// earlier siblings first); later is drawn in front. -1 when it is not below `at`.
int DrawingPlace(const engine::SceneObject& at, const engine::SceneObject* target, int& counter) {
  // The counter is shared by the whole walk and holds the number of objects passed so far. For a
  // root with children A and B, where A has a child A1, the places are root 0, A 1, A1 2 and B 3.
  if (&at == target) return counter;
  ++counter;
  // A found place is 0 or more, so -1 from one branch just moves the search on to the next
  // sibling.
  for (const engine::SceneObject* child : at.GetPlacement().Children())
    if (int place = DrawingPlace(*child, target, counter); place >= 0) return place;
  return -1;
}

// The tips window opens before the agreement, on the same layer; a tip raised later still comes up in front
// of the agreement panel.
TEST_F(WindowsTest, TheRefusalTipIsInFrontOfTheAgreement) {
  StartGame(core::AppMode::Release);
  Frames(3);
  ASSERT_TRUE(Press("BtnRefuse"));
  Frames(1);
  engine::SceneObject* tip = Shown("TipsPanel");
  engine::SceneObject* panel = Shown("UserAgreementWindow/PanelUserAgreement");
  ASSERT_TRUE(tip && panel);
  engine::SceneObject* root = ui::UIManager::UIManagerGo();
  ASSERT_NE(root, nullptr);
  // Each walk needs its own counter starting at 0; a shared one would add the first walk's count
  // to the second.
  int a = 0, b = 0;
  EXPECT_GT(DrawingPlace(*root, tip, a), DrawingPlace(*root, panel, b));
  // Layering it brought the whole tips window after the agreement among the windows of its layer.
  auto* tips = ui::UIManager::GetUI<game::TipsWindow>();
  auto* agreement = ui::UIManager::GetUI("UserAgreementWindow");
  ASSERT_TRUE(tips && agreement);
  // Sibling indexes can only be compared under one parent, so this is checked before the order.
  EXPECT_EQ(tips->GetPlacement().Parent(), agreement->GetPlacement().Parent());
  EXPECT_GT(tips->GetPlacement().SiblingIndex(), agreement->GetPlacement().SiblingIndex());
}

TEST_F(WindowsTest, RefusingOutsideReleaseCountsAsAnsweredAndGoesHome) {
  StartGame(core::AppMode::QA);
  Frames(3);
  ASSERT_TRUE(Press("BtnRefuse"));
  EXPECT_FALSE(Shown("UserAgreementWindow/PanelUserAgreement"));
  // The -1 default separates a stored 0 from no stored value at all.
  EXPECT_EQ(engine::PlayerPrefs::GetInt(AppConfigManager::KeyUserFirstLogin, -1), 0);
  // The fade is already running right after the press, so home must follow within 10 frames,
  // without the wait for a splash.
  EXPECT_TRUE(core::ApplicationStatusManager::IsFading());
  EXPECT_TRUE(FramesUntilStatus("HomeStatus", 10));
}

TEST_F(WindowsTest, AcceptingStoresTheAnswerAtOnceAndGoesHomeAfterTheSplash) {
  for (core::AppMode mode : {core::AppMode::Release, core::AppMode::Developing}) {
    SCOPED_TRACE(core::AppModeName(mode));
    // The first round leaves a stored answer behind. Unless it is wiped before the next StartGame,
    // the second mode would skip the agreement and there would be no accept button to press.
    Restart();
    ResetGame();
    engine::PlayerPrefs::DeleteAll();
    StartGame(mode);
    Frames(3);
    ASSERT_TRUE(Press("BtnAccept"));
    EXPECT_FALSE(Shown("UserAgreementWindow/PanelUserAgreement"));
    EXPECT_EQ(engine::PlayerPrefs::GetInt(AppConfigManager::KeyUserFirstLogin, -1), 0);
    // The answer is already stored while the status is still the old one, so it doesn't depend on
    // reaching home.
    EXPECT_EQ(Status(), "UserAgreementStatus");
    EXPECT_TRUE(FramesUntilStatus("HomeStatus"));
    Frames(20);
    EXPECT_TRUE(Shown("HomeWindow/BtnStart"));
    EXPECT_FALSE(Shown("UserAgreementWindow"));
  }
}

TEST_F(WindowsTest, AgreementPagesOpenOnTheAndroidSide) {
  StartGame(core::AppMode::Release);
  Frames(3);
  ASSERT_TRUE(Press("BtnUserAgreement"));
  ASSERT_TRUE(Press("BtnPrivacyPolicy"));
  // The calls are listed in the order of the presses: 102 for the user agreement, then 101 for the
  // privacy policy.
  EXPECT_EQ(CallsOf("jumpActivity"), (std::vector<std::string>{"102", "101"}));
  EXPECT_TRUE(log.Contains("打开用户协议"));
  EXPECT_TRUE(log.Contains("打开隐私政策"));
}

TEST_F(WindowsTest, HomeSlidesInTheSameWayEachTimeAndStartsPlay) {
  engine::PlayerPrefs::SetInt(AppConfigManager::KeyUserFirstLogin, 0);
  StartGame(core::AppMode::Release, "HomeStatus");
  // The second round comes back to home through play and the menu, and shows that the slide starts
  // over instead of leaving the button at its end position.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Frames(1);
    engine::Vector3 early = AnchoredOf("HomeWindow/BtnStart");
    // One frame in, the button must still be near its starting place, far from the 900 where it
    // comes to rest.
    EXPECT_GT(early.y, -200);
    EXPECT_LT(early.y, 300);
    Frames(20);  // 0.5 s and a little
    EXPECT_FLOAT_EQ(AnchoredOf("HomeWindow/Title").y, -280);
    EXPECT_FLOAT_EQ(AnchoredOf("HomeWindow/BtnStart").y, 900);
    ASSERT_TRUE(Press("BtnStart"));
    // These switches take effect within the press itself; the frames that follow give the new
    // window time to open before its buttons are used.
    EXPECT_EQ(Status(), "PlayStatus");
    Frames(20);
    ASSERT_TRUE(Press("PlayWindow/BtnMenu"));
    Frames(20);
    ASSERT_TRUE(Press("MenuWindow/BtnHome"));
    EXPECT_EQ(Status(), "HomeStatus");
  }
}

TEST_F(WindowsTest, PlayOpensWithTheFallingStoneChosen) {
  // Added before the start so that the choice made by the opening window is caught. Exactly one
  // event is expected, so a repeated choice would fail too.
  RecordWeapons();
  StartInPlay();
  EXPECT_EQ(selected, std::vector<WeaponType>{WeaponType::FallingStone});
  EXPECT_EQ(Cutin(), "cutin2");
  EXPECT_EQ(Highlighted(), std::vector<std::string>{"BtnFallingStone"});
}

TEST_F(WindowsTest, WeaponButtonsChooseTheirWeaponWithCutInHighlightAndSound) {
  StartInPlay();
  RecordWeapons();
  // Drops the click on the start button made by StartInPlay, so that the final count covers only
  // the five presses below.
  sounds.clear();
  const std::tuple<const char*, WeaponType, const char*> buttons[] = {
      {"BtnLaser", WeaponType::Laser, "cutin4"},     {"BtnMissile", WeaponType::Missile, "cutin3"},
      {"BtnMoon", WeaponType::Moon, "cutin1"},       {"BtnFallingStones", WeaponType::FallingStones, "cutin5"},
      {"BtnFallingStones", WeaponType::FallingStones, "cutin5"},  // the same again repeats it all
  };
  for (auto [button, type, cutin] : buttons) {
    SCOPED_TRACE(button);
    // Emptied for each button, so every press has to raise exactly one event of its own.
    selected.clear();
    ASSERT_TRUE(Press(std::string("PlayWindow/") + button));
    EXPECT_EQ(selected, std::vector<WeaponType>{type});
    EXPECT_EQ(Cutin(), cutin);
    EXPECT_EQ(Highlighted(), std::vector<std::string>{button});
  }
  // Weapon buttons bypass the input bus; the click sound comes from the button itself.
  EXPECT_EQ(sounds, std::vector<std::string>(5, "button"));
}

// A cut-in is drawn: its sheet's frames one after the other on the view's raw image, which goes dark again
// once a clip that does not loop has shown its last frame.
TEST_F(WindowsTest, CutInsPlayTheirFramesOnTheViewAndEnd) {
  StartInPlay();
  auto* view = Shown("PlayWindow/Marionette");
  ASSERT_NE(view, nullptr);
  auto* image = view->GetComponent<engine::RawImage>();
  ASSERT_NE(image, nullptr) << "the cut-in view has nothing to draw on";
  EXPECT_FALSE(image->raycastTarget);  // taps go through to the planet
  // True only if the image is really being drawn, has a texture, and that texture is the named
  // sheet.
  auto shows = [&](const std::string& sheet) {
    return image->IsActiveAndEnabled() && image->textureAsset && image->textureAsset->Name() == sheet;
  };
  ASSERT_TRUE(Press("PlayWindow/BtnLaser"));
  EXPECT_TRUE(shows("CutinLaser"));  // at once, from its first frame
  EXPECT_FLOAT_EQ(image->uvRect.x, 0);
  // The sheet holds six frames side by side, so one frame is a sixth of its width and x tells
  // which one is showing.
  EXPECT_FLOAT_EQ(image->uvRect.width, 1.0f / 6);
  std::vector<float> columns;
  // At 12 a second a picture stays for two or three game frames, so repeats are skipped and only
  // changes are kept. Six pictures last about 15 frames; the limit of 30 ends the loop if the clip
  // never goes dark.
  for (int i = 0; i < 30 && image->IsActiveAndEnabled(); ++i) {
    if (columns.empty() || columns.back() != image->uvRect.x) columns.push_back(image->uvRect.x);
    Frames(1);
  }
  // Six frames at 12 a second, in order; then dark, the clip still the view's last.
  ASSERT_EQ(columns.size(), 6u);
  for (std::size_t i = 1; i < columns.size(); ++i) EXPECT_GT(columns[i], columns[i - 1]);
  EXPECT_FALSE(image->IsActiveAndEnabled());
  EXPECT_EQ(Cutin(), "cutin4");
  // Another weapon starts its own clip over.
  ASSERT_TRUE(Press("PlayWindow/BtnMoon"));
  EXPECT_TRUE(shows("CutinMoon"));
  // The moon's clip is cut off after three frames. The missile's must bring its own sheet and
  // begin at the first column, not continue from where the moon's had got to.
  Frames(3);
  ASSERT_TRUE(Press("PlayWindow/BtnMissile"));
  EXPECT_TRUE(shows("CutinMissile"));
  EXPECT_FLOAT_EQ(image->uvRect.x, 0);
}

TEST_F(WindowsTest, ReopeningPlayLeavesOneListenerPerWeaponButton) {
  StartInPlay();
  // Each trip closes and reopens the play window. If opening added listeners without the old ones
  // being removed, the single press below would raise several events.
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(Press("PlayWindow/BtnMenu"));
    Frames(20);
    ASSERT_TRUE(Press("MenuWindow/BtnBack"));
    Frames(20);
  }
  // Added only now because each return to play chooses the stone, which would fill the list.
  RecordWeapons();
  ASSERT_TRUE(Press("PlayWindow/BtnMoon"));
  EXPECT_EQ(selected, std::vector<WeaponType>{WeaponType::Moon});
}

TEST_F(WindowsTest, ResetRaisesResetMeshAndStaysInPlay) {
  StartInPlay();
  int resets = 0;
  core::GlobalEvent::AddEvent(EnumLogicMsg::ResetMesh, core::EventHandle([&](core::EventArgs) { ++resets; }));
  ASSERT_TRUE(Press("PlayWindow/BtnResetPlanet"));
  // Counted, not just flagged, so a second listener on the button would be noticed.
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(Status(), "PlayStatus");
}

TEST_F(WindowsTest, MenuShowsAndTogglesTheSwitchesAndStoresThem) {
  StartInPlay();
  // Switched off before the menu opens, so the closed icon and its text show that opening reads
  // the current setting.
  AppConfigManager::SetIsSoundOpen(false);
  ASSERT_TRUE(Press("PlayWindow/BtnMenu"));
  Frames(10);  // the menu counts as open once its panel has scaled in
  EXPECT_TRUE(Shown("MenuWindow/ImageAudioClose"));
  EXPECT_EQ(TextOf("MenuWindow/TextAudio"), "声音关闭");
  EXPECT_FALSE(Shown("MenuWindow/ImageVibrateClose"));
  EXPECT_EQ(TextOf("MenuWindow/TextVibrate"), "震动打开");

  // Three presses go on, off, on. Ending opposite to the start shows that each press toggles, and
  // the stored value must follow the last one.
  ASSERT_TRUE(Press("MenuWindow/BtnAudio"));
  ASSERT_TRUE(Press("MenuWindow/BtnAudio"));
  ASSERT_TRUE(Press("MenuWindow/BtnAudio"));
  EXPECT_TRUE(AppConfigManager::isSoundOpen);
  EXPECT_EQ(engine::PlayerPrefs::GetInt(AppConfigManager::KeySoundOpen), 1);
  EXPECT_EQ(TextOf("MenuWindow/TextAudio"), "声音打开");
  EXPECT_FALSE(Shown("MenuWindow/ImageAudioClose"));

  // Vibration starts on, so a single press covers the other direction: flag, stored value, text
  // and icon all turn to off.
  ASSERT_TRUE(Press("MenuWindow/BtnVibrate"));
  EXPECT_FALSE(AppConfigManager::isVibrateOpen);
  EXPECT_EQ(engine::PlayerPrefs::GetInt(AppConfigManager::KeyVibrateOpen), 0);
  EXPECT_EQ(TextOf("MenuWindow/TextVibrate"), "震动关闭");
  EXPECT_TRUE(Shown("MenuWindow/ImageVibrateClose"));
}

TEST_F(WindowsTest, MenuPagesAndWayBackToPlayChoosingTheStoneAgain) {
  StartInPlay();
  ASSERT_TRUE(Press("PlayWindow/BtnMoon"));
  ASSERT_TRUE(Press("PlayWindow/BtnMenu"));
  EXPECT_EQ(Status(), "MenuStatus");
  Frames(10);
  // The way into play has already asked for the splash through jumpActivity, and that call would
  // otherwise come first in the list.
  android->ClearCalls();
  ASSERT_TRUE(Press("MenuWindow/BtnUserAgreement"));
  ASSERT_TRUE(Press("MenuWindow/BtnPrivacyPolicy"));
  ASSERT_TRUE(Press("MenuWindow/BtnFeedback"));
  EXPECT_EQ(CallsOf("jumpActivity"), (std::vector<std::string>{"102", "101", "100"}));
  RecordWeapons();
  ASSERT_TRUE(Press("MenuWindow/BtnBack"));
  EXPECT_EQ(Status(), "PlayStatus");
  // Going back opens play anew, so the stone is chosen although the moon was selected before the
  // menu.
  EXPECT_EQ(selected, std::vector<WeaponType>{WeaponType::FallingStone});
  EXPECT_EQ(Cutin(), "cutin2");
}

TEST_F(WindowsTest, MenuOperationsBoundToNoControlStillWork) {
  platform::AndroidScenario scenario;
  // The scenario is handed to StartGame, so the value has to be in it before the start.
  scenario.ad_configs["contract"] = "客服QQ 10000";
  engine::PlayerPrefs::SetInt(AppConfigManager::KeyUserFirstLogin, 0);
  StartGame(core::AppMode::Release, "UserAgreementStatus", scenario);
  ASSERT_TRUE(FramesUntilStatus("HomeStatus"));
  // Passing false skips the fade, so only the menu's own opening needs the frames that follow.
  core::ApplicationStatusManager::EnterStatus("MenuStatus", false);
  Frames(10);
  auto* menu = ui::UIManager::GetUI<game::MenuWindow>();
  ASSERT_TRUE(menu);
  // Called directly, since no button leads here. It must both keep the text in the config and put
  // it on the window.
  menu->InitContactInformation();
  EXPECT_EQ(AppConfigManager::ContactInformation, "客服QQ 10000");
  EXPECT_EQ(TextOf("MenuWindow/TextContact"), "客服QQ 10000");
  EXPECT_TRUE(log.Contains("TextContactInformation:客服QQ 10000"));

  int resets = 0;
  core::GlobalEvent::AddEvent(EnumLogicMsg::ResetMesh, core::EventHandle([&](core::EventArgs) { ++resets; }));
  core::InputUIOnClickEvent click;
  // Unlike the reset button in the play window, this one also leaves the menu for play, after
  // raising the same event once.
  menu->BtnResetPlanetCallBack(click);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(Status(), "PlayStatus");
}

TEST_F(WindowsTest, TwoTipsASecondApartHideTwoSecondsAfterTheFirst) {
  StartInPlay();
  core::GlobalEvent::DispatchEvent(core::EnumUIMsg::ShowTips, "one");
  Frames(30);
  core::GlobalEvent::DispatchEvent(core::EnumUIMsg::ShowTips, "two");
  EXPECT_EQ(TextOf("TipsPanel/TextMsg"), "two");
  // The first tip's 2 s are 60 frames. 30 + 28 = 58 is just before the end and 4 more make 62,
  // just after it, so the second tip changes the text but doesn't extend the time.
  Frames(28);
  EXPECT_TRUE(Shown("TipsPanel"));
  Frames(4);
  EXPECT_FALSE(Shown("TipsPanel"));
}

TEST_F(WindowsTest, ConfirmationRunsOnlyTheLatestActionsThenHides) {
  StartInPlay();
  std::vector<std::string> ran;
  game::TipsAction first_ok([&] { ran.push_back("first ok"); });
  game::TipsAction second_ok([&] { ran.push_back("second ok"); });
  game::TipsAction second_cancel([&] { ran.push_back("second cancel"); });
  // The arguments are the OK action, the Cancel action and the message; an empty value means that
  // button has no action.
  core::GlobalEvent::DispatchEvent(core::EnumUIMsg::ShowConfirmTips, first_ok, engine::Value(), "sure?");
  EXPECT_EQ(TextOf("ConfirmTipsPanel/ConfirmTextMsg"), "sure?");
  ASSERT_TRUE(Press("ConfirmTipsPanel/BtnCancel"));  // only OK was given: Cancel just hides
  EXPECT_TRUE(ran.empty());
  EXPECT_FALSE(Shown("ConfirmTipsPanel"));

  core::GlobalEvent::DispatchEvent(core::EnumUIMsg::ShowConfirmTips, first_ok, engine::Value(), "first");
  // Raised while the first confirmation is still open. It replaces the message and both actions,
  // so OK must not run the first action as well.
  core::GlobalEvent::DispatchEvent(core::EnumUIMsg::ShowConfirmTips, second_ok, second_cancel, "second");
  ASSERT_TRUE(Press("ConfirmTipsPanel/BtnOK"));
  EXPECT_EQ(ran, std::vector<std::string>{"second ok"});
  EXPECT_FALSE(Shown("ConfirmTipsPanel"));
}

TEST_F(WindowsTest, TipsAfterTheTipsWindowIsGoneAreDroppedQuietly) {
  StartInPlay();
  auto* tips = ui::UIManager::GetUI<game::TipsWindow>();
  ASSERT_TRUE(tips);
  ui::UIManager::DestroyUI(*tips);
  Frames(2);
  // Cleared after the window has gone, so only errors caused by the two events below are counted.
  log.Clear();
  core::GlobalEvent::DispatchEvent(core::EnumUIMsg::ShowTips, "nobody listens");
  core::GlobalEvent::DispatchEvent(core::EnumUIMsg::ShowConfirmTips, engine::Value(), engine::Value(), "nor here");
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(WindowsTest, MalformedTipArgumentsAreLoggedNotFatal) {
  StartInPlay();
  log.Clear();
  // A number where text is expected, then no argument at all: each must log one error and leave
  // the panel closed.
  core::GlobalEvent::DispatchEvent(core::EnumUIMsg::ShowTips, 42);
  core::GlobalEvent::DispatchEvent(core::EnumUIMsg::ShowTips);
  EXPECT_EQ(log.Errors().size(), 2u);
  EXPECT_FALSE(Shown("TipsPanel"));
}

}  // namespace
