/*
 * Gives windows their tweens and the hand-over that finishes an animation. A window starts its
 * moves and scales here and attaches the completion callback to the last one; when that fires, the
 * base class's animation runs with the caller's original callbacks.
 */
#include "game/game_window.h"

#include "engine/scene/object.h"

namespace game {

namespace {
ui::InterpType EaseOf(WindowAnim which) {
  return which == WindowAnim::Enter ? ui::InterpType::OutQuad : ui::InterpType::Default;
}
}  // namespace

// A plain virtual call would run the window's override again, whose last tween would lead back
// here, and the animation would never complete.
void StartBaseWindowAnim(ui::UIWindowBase& window, WindowAnim which, ui::UIAnimCallBack animComplete,
                         ui::UICallBack callBack, ui::UIParams objs) {
  // Qualified calls: the base animations, not this window's own overrides.
  if (which == WindowAnim::Enter)
    window.StartRoutine(window.ui::UIWindowBase::EnterAnim(std::move(animComplete), std::move(callBack), std::move(objs)));
  else
    window.StartRoutine(window.ui::UIWindowBase::ExitAnim(std::move(animComplete), std::move(callBack), std::move(objs)));
}

ui::AnimCallBack CompleteWindowAnim(ui::UIWindowBase& window, WindowAnim which, ui::UIAnimCallBack animComplete,
                                    ui::UICallBack callBack, ui::UIParams objs) {
  engine::Ref<ui::UIWindowBase> self(&window);
  // Everything is captured by value, since the tween ends after this call has returned and its
  // parameters are gone.
  return ui::AnimCallBack([self, which, animComplete, callBack, objs](const ui::AnimParameter&) {
    if (ui::UIWindowBase* w = self.Get()) StartBaseWindowAnim(*w, which, animComplete, callBack, objs);
  });
}

ui::AnimHandle WindowMove(ui::UIWindowBase& window, const std::string& child, engine::Vector3 from, engine::Vector3 to,
                         float time, WindowAnim which, ui::AnimCallBack done) {
  return ui::AnimSystem::GuiMove(window.GetSceneObject(child), from, to, time, 0, EaseOf(which), false,
                                 ui::RepeatType::Once, -1, std::move(done));
}

ui::AnimHandle WindowScale(ui::UIWindowBase& window, const std::string& child, engine::Vector3 from,
                          engine::Vector3 to, float time, WindowAnim which, ui::AnimCallBack done) {
  // Scale takes its lone 0 after the repeat arguments, GuiMove before the easing, so the two
  // argument lists are not interchangeable.
  return ui::AnimSystem::Scale(window.GetSceneObject(child), from, to, time, EaseOf(which), false,
                               ui::RepeatType::Once, -1, 0, std::move(done));
}

}  // namespace game
