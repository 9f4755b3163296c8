#pragma once
// HomeWindow: the title screen. Its start button enters play; the title and the button slide in and out.

#include <boost/describe/class.hpp>

#include "core/input/input_event.h"
#include "ui/ui_window_base.h"

namespace game {

class HomeWindow : public ui::UIWindowBase {
 public:
  void OnOpen() override;
  engine::Routine EnterAnim(ui::UIAnimCallBack animComplete, ui::UICallBack callBack, ui::UIParams objs) override;
  engine::Routine ExitAnim(ui::UIAnimCallBack animComplete, ui::UICallBack callBack, ui::UIParams objs) override;

  void BtnStartClick(core::InputUIOnClickEvent& e);

  BOOST_DESCRIBE_CLASS(HomeWindow, (ui::UIWindowBase), (), (), ())
};

}  // namespace game
