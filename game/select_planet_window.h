#pragma once
// The planet selection and jump windows. SelectPlanetWindow pages through the eight planets and, on a choice
// of another planet, starts the jump; JumpWindow slides its banner across while the camera flies to the new
// planet.

#include <boost/describe/class.hpp>

#include "core/app/game_types.h"
#include "core/input/input_event.h"
#include "ui/ui_window_base.h"

namespace game {

class SelectPlanetWindow : public ui::UIWindowBase {
 public:
  void OnOpen() override;
  engine::Routine EnterAnim(ui::UIAnimCallBack animComplete, ui::UICallBack callBack, ui::UIParams objs) override;
  engine::Routine ExitAnim(ui::UIAnimCallBack animComplete, ui::UICallBack callBack, ui::UIParams objs) override;

  void BtnBackClick(core::InputUIOnClickEvent& e);
  void BtnSelectClick(core::InputUIOnClickEvent& e);
  void BtnLeftClick(core::InputUIOnClickEvent& e);
  void BtnRightClick(core::InputUIOnClickEvent& e);

  core::PlanetType CurSelectPlanet() const { return mCurSelectPlanet; }

  BOOST_DESCRIBE_CLASS(SelectPlanetWindow, (ui::UIWindowBase), (), (), ())

 private:
  void ShowPlanet();

  core::PlanetType mCurSelectPlanet = core::PlanetType::Earth;
};

class JumpWindow : public ui::UIWindowBase {
 public:
  engine::Routine EnterAnim(ui::UIAnimCallBack animComplete, ui::UICallBack callBack, ui::UIParams objs) override;
  engine::Routine ExitAnim(ui::UIAnimCallBack animComplete, ui::UICallBack callBack, ui::UIParams objs) override;

  BOOST_DESCRIBE_CLASS(JumpWindow, (ui::UIWindowBase), (), (), ())
};

}  // namespace game
