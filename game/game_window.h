#pragma once
// What the game's windows share. Their buttons bind through the input event bus with handlers held weakly.
// They tween in with OutQuad and out with Default, and an opening or closing completes when the window's
// last tween calls back, by starting the window base's animation of the same name (which reports the open
// or close done) as a routine on the window.

#include "engine/math/math.h"
#include "ui/anim_system.h"
#include "ui/ui_event.h"
#include "ui/ui_window_base.h"

namespace game {

// A click handler from a window's member function, bound weakly to the window.
template <auto M, class W>
ui::UIBase::ClickHandle ClickOf(W* window) {
  ui::UIBase::ClickHandle h;
  h.template Add<M>(window, window->Life());
  return h;
}

enum class WindowAnim { Enter, Exit };

// The completion callback for the last tween of `window`'s animation; it does nothing once the window is gone.
ui::AnimCallBack CompleteWindowAnim(ui::UIWindowBase& window, WindowAnim which, ui::UIAnimCallBack animComplete,
                                    ui::UICallBack callBack, ui::UIParams objs);
// Starts the window base's animation of that name as a routine on the window.
void StartBaseWindowAnim(ui::UIWindowBase& window, WindowAnim which, ui::UIAnimCallBack animComplete,
                         ui::UICallBack callBack, ui::UIParams objs);

// One tween of a game window: an anchored move or a scale of a named child, played once in scaled time.
ui::AnimHandle WindowMove(ui::UIWindowBase& window, const std::string& child, engine::Vector3 from, engine::Vector3 to,
                         float time, WindowAnim which, ui::AnimCallBack done = {});
ui::AnimHandle WindowScale(ui::UIWindowBase& window, const std::string& child, engine::Vector3 from,
                          engine::Vector3 to, float time, WindowAnim which, ui::AnimCallBack done = {});

}  // namespace game
