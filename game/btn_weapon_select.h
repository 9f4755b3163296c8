#pragma once
// BtnWeaponSelect: a weapon button of the play window. It knows its weapon and reports each click with that
// weapon, then plays the click sound. It listens on its UI button directly, not through the input event bus,
// so weapon choices are neither recorded nor replayed.

#include <boost/describe/class.hpp>

#include "core/app/game_types.h"
#include "engine/scene/component.h"
#include "engine/base/multicast.h"

namespace game {

class BtnWeaponSelect : public engine::Component {
 public:
  core::WeaponType CurWeaponType = core::WeaponType::FallingStone;  // designer data
  engine::Multicast<core::WeaponType> OnClick;

  void ButtonClick();

  BOOST_DESCRIBE_CLASS(BtnWeaponSelect, (engine::Component), (CurWeaponType), (), ())

 protected:
  void OnStarted() override;
};

}  // namespace game
