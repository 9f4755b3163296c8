/*
 * Keeps a browsed planet apart from the chosen one: the arrows change only the window's own
 * mCurSelectPlanet, while the shared AppConfigManager::CurSelectPlanetType is read on opening and
 * written only when another planet is confirmed. ShowPlanet redraws name and picture from the
 * browsed value, so it has to follow each change of it. Leaving goes through a status change, to
 * PlayStatus or JumpStatus. The animation routines start their movements and hand the window
 * system's callbacks to the one movement that ends the transition.
 */
#include "game/select_planet_window.h"

#include <boost/describe/enum_to_string.hpp>

#include "core/app/application_status_manager.h"
#include "engine/ui/ui_graphic.h"
#include "game/app_config_manager.h"
#include "game/game_statuses.h"
#include "game/game_window.h"
#include "game/planet_paging.h"
#include "ui/anim_system.h"
#include "ui/language_manager.h"

namespace game {

void SelectPlanetWindow::OnOpen() {
  AddOnClickListener("BtnBack", ClickOf<&SelectPlanetWindow::BtnBackClick>(this));
  AddOnClickListener("BtnSelect", ClickOf<&SelectPlanetWindow::BtnSelectClick>(this));
  AddOnClickListener("BtnLeft", ClickOf<&SelectPlanetWindow::BtnLeftClick>(this));
  AddOnClickListener("BtnRight", ClickOf<&SelectPlanetWindow::BtnRightClick>(this));
  // Starting again from the shared choice drops whatever page an earlier visit ended with Back on.
  // ShowPlanet reads this value, so it is set first.
  mCurSelectPlanet = AppConfigManager::CurSelectPlanetType;
  ShowPlanet();
}

void SelectPlanetWindow::ShowPlanet() {
  // A planet without a data row shows an empty name rather than failing the window.
  auto data = AppConfigManager::GetPlanetData(mCurSelectPlanet);
  std::optional<std::string> name;
  // For a row whose type is Earth the key is "Planet/Earth", so the language tables must use the
  // enumerator's exact spelling.
  if (data) {
    // The name in the current language; the data's own name where the tables have none.
    name = ui::LanguageManager::GetContentByKey("Planet/" + std::string(boost::describe::enum_to_string(
                                                               data->CurPlanetType, "")));
    if (!name || name->empty()) name = data->PlanetName;
  }
  SetText("TextPlanetName", name);
  auto texture = data ? AppConfigManager::GetPlanetTex(mCurSelectPlanet) : nullptr;
  // The picture is the loaded texture itself: its name alone is no path the renderer could load it by.
  engine::RawImage& picture = GetRawImage("RawImagePlanet");
  // Both fields are written even without a texture; otherwise the previous planet's picture would
  // stay under the new name.
  picture.texture = texture ? texture->Name() : std::string();
  picture.textureAsset = texture;
}

void SelectPlanetWindow::BtnBackClick(core::InputUIOnClickEvent&) {
  core::ApplicationStatusManager::EnterStatus<PlayStatus>(false);
}

// Paging leaves the shared choice alone, so Back after any number of steps changes nothing for the
// rest of the game.
void SelectPlanetWindow::BtnLeftClick(core::InputUIOnClickEvent&) {
  mCurSelectPlanet = StepPlanet(mCurSelectPlanet, -1);
  ShowPlanet();
}

void SelectPlanetWindow::BtnRightClick(core::InputUIOnClickEvent&) {
  mCurSelectPlanet = StepPlanet(mCurSelectPlanet, 1);
  ShowPlanet();
}

void SelectPlanetWindow::BtnSelectClick(core::InputUIOnClickEvent&) {
  if (mCurSelectPlanet == AppConfigManager::CurSelectPlanetType) {
    core::ApplicationStatusManager::EnterStatus<PlayStatus>(false);
    return;
  }
  // Stored before the status change, so that whatever JumpStatus runs on entry already finds the
  // new planet.
  AppConfigManager::CurSelectPlanetType = mCurSelectPlanet;
  core::ApplicationStatusManager::EnterStatus<JumpStatus>(false);
}

namespace {
// One set of end points serves both directions: entering runs Up from y 200 to 0 and Down from
// -200 to 0, leaving swaps start and end. Only Down also fades.
void Bars(ui::UIWindowBase& w, WindowAnim which) {
  const bool in = which == WindowAnim::Enter;
  const engine::Vector3 rest{0, 0, 0}, up{0, 200, 0}, down{0, -200, 0};
  WindowMove(w, "Up", in ? up : rest, in ? rest : up, 0.5f, which);
  WindowMove(w, "Down", in ? down : rest, in ? rest : down, 0.5f, which);
  ui::AnimSystem::GuiAlpha(w.GetSceneObject("Down"), in ? 0.0f : 1.0f, in ? 1.0f : 0.0f, 0.5f, 0,
                           ui::InterpType::Default, true, false, ui::RepeatType::Once, -1);
}
}  // namespace

engine::Routine SelectPlanetWindow::EnterAnim(ui::UIAnimCallBack animComplete, ui::UICallBack callBack,
                                              ui::UIParams objs) {
  Bars(*this, WindowAnim::Enter);
  // The completion hangs on the scaling of Middle alone; the bars report nothing back.
  WindowScale(*this, "Middle", {0, 0, 0}, {1, 1, 1}, 0.2f, WindowAnim::Enter,
              CompleteWindowAnim(*this, WindowAnim::Enter, std::move(animComplete), std::move(callBack), std::move(objs)));
  co_await engine::EndOfFrame{};
}

engine::Routine SelectPlanetWindow::ExitAnim(ui::UIAnimCallBack animComplete, ui::UICallBack callBack,
                                             ui::UIParams objs) {
  Bars(*this, WindowAnim::Exit);
  WindowScale(*this, "Middle", {1, 1, 1}, {0, 0, 0}, 0.2f, WindowAnim::Exit,
              CompleteWindowAnim(*this, WindowAnim::Exit, std::move(animComplete), std::move(callBack), std::move(objs)));
  co_await engine::EndOfFrame{};
}

// ---- the jump banner ----

engine::Routine JumpWindow::EnterAnim(ui::UIAnimCallBack animComplete, ui::UICallBack callBack, ui::UIParams objs) {
  engine::SceneObject& banner = GetSceneObject("Middle");
  ui::AnimSystem::GuiMove(banner, engine::Vector3{1200, 0, 0}, {0, 0, 0}, 1, 0, ui::InterpType::OutQuart, false,
                          ui::RepeatType::Once, -1);
  // The routine is suspended here with the banner reference and the callbacks in its frame, so the
  // window and its Middle object must outlive the wait.
  co_await engine::WaitSeconds{2};
  // The completion belongs to this second slide: given to the first, it would report the entrance
  // done before the banner had left.
  ui::AnimSystem::GuiMove(banner, engine::Vector3{0, 0, 0}, {-1200, 0, 0}, 1, 0, ui::InterpType::OutQuart, false,
                          ui::RepeatType::Once, -1,
                          CompleteWindowAnim(*this, WindowAnim::Enter, std::move(animComplete), std::move(callBack),
                                             std::move(objs)));
  co_await engine::EndOfFrame{};
}

engine::Routine JumpWindow::ExitAnim(ui::UIAnimCallBack animComplete, ui::UICallBack callBack, ui::UIParams objs) {
  StartBaseWindowAnim(*this, WindowAnim::Exit, std::move(animComplete), std::move(callBack), std::move(objs));
  co_await engine::EndOfFrame{};
}

}  // namespace game
