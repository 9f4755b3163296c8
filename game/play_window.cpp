/*
 * Connects the buttons of the play screen to the rest of the game. The weapon buttons are resolved
 * at init, get their listeners on opening and lose them on closing, so the calls must come in that
 * order. A weapon choice passes through one handler that starts the clip, moves the highlight and
 * then tells the game, while the other buttons enter a status or dispatch an event. The two bars
 * slide in and out together, and one of the two moves reports completion.
 */
#include "game/play_window.h"

#include "core/app/application_status_manager.h"
#include "core/events/event_keys.h"
#include "core/events/global_event.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "game/game_statuses.h"
#include "game/game_window.h"

namespace game {

using core::WeaponType;

PlayWindow::PlayWindow() {
  DicWeaponTypeMarionetteName = {{WeaponType::Laser, "cutin4"},
                                 {WeaponType::Missile, "cutin3"},
                                 {WeaponType::Moon, "cutin1"},
                                 {WeaponType::FallingStone, "cutin2"},
                                 {WeaponType::FallingStones, "cutin5"}};
}

void PlayWindow::OnInit() {
  ui::UIWindowBase::OnInit();
  marionetteCtr = GetSceneObject("Marionette").GetComponent<MarionetteView>();
  // Emptied first so that another init cannot leave the same button listed twice.
  BtnWeaponSelects.clear();
  for (const std::string& path : BtnWeaponSelectPaths) {
    engine::SceneObject* object = GetPlacement().Find(path);
    BtnWeaponSelect* button = object ? object->GetComponent<BtnWeaponSelect>() : nullptr;
    // A bad path stops the window here, at init, instead of leaving a null entry to be skipped
    // later.
    if (!button) throw engine::Exception("PlayWindow: no weapon button at ->" + path + "<-");
    BtnWeaponSelects.emplace_back(button);
  }
}

void PlayWindow::OnOpen() {
  AddOnClickListener("BtnMenu", ClickOf<&PlayWindow::BtnMenuClick>(this));
  AddOnClickListener("BtnSelectPlanet", ClickOf<&PlayWindow::BtnSelectPlanetClick>(this));
  AddOnClickListener("BtnResetPlanet", ClickOf<&PlayWindow::BtnResetPlanetCallBack>(this));
  for (const auto& button : BtnWeaponSelects)
    if (BtnWeaponSelect* b = button.Get()) b->OnClick.Add<&PlayWindow::BtnWeaponSelectClick>(this, Life());
  // Called directly, without a click, so that clip, highlight and announced weapon agree as soon
  // as the window opens.
  BtnWeaponSelectClick(WeaponType::FallingStone);
}

void PlayWindow::OnClose() {
  ui::UIWindowBase::OnClose();
  // Each opening adds one listener per button, so each closing takes it back.
  for (const auto& button : BtnWeaponSelects)
    if (BtnWeaponSelect* b = button.Get()) b->OnClick.Remove<&PlayWindow::BtnWeaponSelectClick>(this);
}

void PlayWindow::BtnWeaponSelectClick(WeaponType type) {
  // A weapon without a clip name makes `at` throw, and a missing view throws too; in both cases
  // neither the highlight nor the event follows.
  PlayMarionetteAnim(DicWeaponTypeMarionetteName.at(type));
  SetWeaponSelectBtnHighLight(type);
  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::SelectWeapon, type);
}

void PlayWindow::PlayMarionetteAnim(const std::string& animName) {
  MarionetteView* view = marionetteCtr.Get();
  if (!view) throw engine::Exception("PlayWindow: the child Marionette has no cut-in view");
  view->SetAnimation(0, animName, false);
}

void PlayWindow::SetWeaponSelectBtnHighLight(WeaponType type) {
  for (const auto& button : BtnWeaponSelects) {
    BtnWeaponSelect* b = button.Get();
    if (!b) continue;
    engine::SceneObject* highLight = b->GetPlacement().Find("highLight");
    if (!highLight) throw engine::Exception("PlayWindow: weapon button " + b->Owner().Name() + " has no highLight");
    // Sets each button on or off, not just the chosen one, so the previous highlight goes out
    // without having to be remembered.
    highLight->SetActive(b->CurWeaponType == type);
  }
}

void PlayWindow::BtnMenuClick(core::InputUIOnClickEvent&) {
  core::ApplicationStatusManager::EnterStatus<MenuStatus>(false);
}

void PlayWindow::BtnSelectPlanetClick(core::InputUIOnClickEvent&) {
  core::ApplicationStatusManager::EnterStatus<SelectPlanetStatus>(false);
}

void PlayWindow::BtnResetPlanetCallBack(core::InputUIOnClickEvent&) {
  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::ResetMesh);
}

engine::Routine PlayWindow::EnterAnim(ui::UIAnimCallBack animComplete, ui::UICallBack callBack, ui::UIParams objs) {
  WindowMove(*this, "Up", {0, 200, 0}, {0, 0, 0}, 0.5f, WindowAnim::Enter);
  // Only this move carries the completion, so the callbacks are not run once per bar; both moves
  // last 0.5 seconds, so it stands for the pair.
  WindowMove(*this, "Down", {0, -200, 0}, {0, 0, 0}, 0.5f, WindowAnim::Enter,
             CompleteWindowAnim(*this, WindowAnim::Enter, std::move(animComplete), std::move(callBack), std::move(objs)));
  // The moves are started, not awaited: the end of this routine does not mean the end of the
  // animation, which the completion reports.
  co_await engine::EndOfFrame{};
}

engine::Routine PlayWindow::ExitAnim(ui::UIAnimCallBack animComplete, ui::UICallBack callBack, ui::UIParams objs) {
  WindowMove(*this, "Up", {0, 0, 0}, {0, 200, 0}, 0.5f, WindowAnim::Exit);
  WindowMove(*this, "Down", {0, 0, 0}, {0, -200, 0}, 0.5f, WindowAnim::Exit,
             CompleteWindowAnim(*this, WindowAnim::Exit, std::move(animComplete), std::move(callBack), std::move(objs)));
  co_await engine::EndOfFrame{};
}

}  // namespace game
