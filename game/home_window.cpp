/*
 * Binds the title screen's start button and slides the title and button in opposite vertical
 * directions. Leaving runs the same moves with their end points swapped, so a changed position
 * must be changed in both animations.
 */
#include "game/home_window.h"

#include "core/app/application_status_manager.h"
#include "game/game_statuses.h"
#include "game/game_window.h"

namespace game {

void HomeWindow::OnOpen() {
  AddOnClickListener("BtnStart", ClickOf<&HomeWindow::BtnStartClick>(this));
}

void HomeWindow::BtnStartClick(core::InputUIOnClickEvent&) {
  core::ApplicationStatusManager::EnterStatus<PlayStatus>(false);
}

engine::Routine HomeWindow::EnterAnim(ui::UIAnimCallBack animComplete, ui::UICallBack callBack, ui::UIParams objs) {
  WindowMove(*this, "Title", {0, 200, 0}, {0, -280, 0}, 0.5f, WindowAnim::Enter);
  // Only this tween carries the completion, so it is reported once. The title's move must not last
  // longer, or the window would count as open while the title still slides.
  WindowMove(*this, "BtnStart", {0, -200, 0}, {0, 900, 0}, 0.5f, WindowAnim::Enter,
             CompleteWindowAnim(*this, WindowAnim::Enter, std::move(animComplete), std::move(callBack), std::move(objs)));
  // This ends the routine after one frame; it does not wait for the tweens, which finish through
  // the callback.
  co_await engine::EndOfFrame{};
}

engine::Routine HomeWindow::ExitAnim(ui::UIAnimCallBack animComplete, ui::UICallBack callBack, ui::UIParams objs) {
  WindowMove(*this, "Title", {0, -280, 0}, {0, 200, 0}, 0.5f, WindowAnim::Exit);
  WindowMove(*this, "BtnStart", {0, 900, 0}, {0, -200, 0}, 0.5f, WindowAnim::Exit,
             CompleteWindowAnim(*this, WindowAnim::Exit, std::move(animComplete), std::move(callBack), std::move(objs)));
  co_await engine::EndOfFrame{};
}

}  // namespace game
