#pragma once
// TipsWindow: the game's short messages. A tip shows its text and hides itself after 2 seconds; a
// confirmation box shows its text with OK and Cancel, each running the caller's action (if any) and then
// hiding the box. Driven only by the global event bus (EnumUIMsg ShowTips and ShowConfirmTips), so any part
// of the game can raise a message without knowing the window.
//
// Nothing in the window system opens this window; the game opens it at start so that its handlers exist
// before the first tip. They are added once, when the window object starts, and are bound to the window:
// once the window object is gone they no longer run.

#include <boost/describe/class.hpp>

#include "core/events/global_event.h"
#include "core/input/input_event.h"
#include "core/events/timer.h"
#include "engine/base/multicast.h"
#include "ui/ui_window_base.h"

namespace game {

// A confirmation box's OK or Cancel action, as the ShowConfirmTips arguments carry it.
using TipsAction = engine::Multicast<>;

class TipsWindow : public ui::UIWindowBase {
 public:
  static constexpr float kTipSeconds = 2;

  // args: the message.
  void ShowTipsCallBack(core::EventArgs args);
  // args: the OK action or nothing, the Cancel action or nothing, the message.
  void ShowConfirmTipsCallBack(core::EventArgs args);
  void BtnOKClick(core::InputUIOnClickEvent& e);
  void BtnCancelClick(core::InputUIOnClickEvent& e);

  BOOST_DESCRIBE_CLASS(TipsWindow, (ui::UIWindowBase), (), (), ())

 protected:
  void OnStarted() override;

 private:
  void HideTips(core::TimerArgs args);
  void HideConfirmTips();
  void BringToFront();
};

}  // namespace game
