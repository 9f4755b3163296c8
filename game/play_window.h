#pragma once
// PlayWindow: the window of play. A top bar with the menu, planet selection and planet reset buttons, a
// bottom bar with the five weapon buttons, and a cut-in view that plays a short clip of the chosen weapon.
// A weapon choice is announced with SelectWeapon; every opening chooses the falling stone again.

#include <boost/describe/class.hpp>
#include <string>
#include <vector>

#include "core/app/game_types.h"
#include "core/input/input_event.h"
#include "engine/scene/object.h"
#include "engine/reflect/ordered_map.h"
#include "game/btn_weapon_select.h"
#include "game/marionette_view.h"
#include "ui/ui_window_base.h"

namespace game {

class PlayWindow : public ui::UIWindowBase {
 public:
  // Designer data: the weapon buttons, as paths below the window object, in button order.
  std::vector<std::string> BtnWeaponSelectPaths;
  // The weapon buttons themselves, found from the paths when the window is made.
  std::vector<engine::Ref<BtnWeaponSelect>> BtnWeaponSelects;
  engine::Ref<MarionetteView> marionetteCtr;
  engine::OrderedMap<core::WeaponType, std::string> DicWeaponTypeMarionetteName;

  PlayWindow();

  void OnInit() override;
  void OnOpen() override;
  void OnClose() override;
  engine::Routine EnterAnim(ui::UIAnimCallBack animComplete, ui::UICallBack callBack, ui::UIParams objs) override;
  engine::Routine ExitAnim(ui::UIAnimCallBack animComplete, ui::UICallBack callBack, ui::UIParams objs) override;

  void BtnWeaponSelectClick(core::WeaponType type);
  void PlayMarionetteAnim(const std::string& animName);
  void SetWeaponSelectBtnHighLight(core::WeaponType type);
  void BtnMenuClick(core::InputUIOnClickEvent& e);
  void BtnSelectPlanetClick(core::InputUIOnClickEvent& e);
  void BtnResetPlanetCallBack(core::InputUIOnClickEvent& e);

  BOOST_DESCRIBE_CLASS(PlayWindow, (ui::UIWindowBase), (BtnWeaponSelectPaths), (), ())
};

}  // namespace game
