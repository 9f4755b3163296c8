#pragma once
// The game's weapon and planet kinds. They sit in the core because the game's events carry them and the
// layers between the core and the game (windows, audio) may name them too.

#include <boost/describe/enum.hpp>

namespace core {

enum class WeaponType { FallingStone = 0, Missile = 1, Moon = 2, Laser = 3, FallingStones = 4 };
BOOST_DESCRIBE_ENUM(WeaponType, FallingStone, Missile, Moon, Laser, FallingStones)

enum class PlanetType {
  Earth = 0,
  JinXing = 1,
  MuXing = 2,
  ShuiXing = 3,
  HuoXing = 4,
  TuXing = 5,
  TianWangXing = 6,
  HaiWangXing = 7,
};
BOOST_DESCRIBE_ENUM(PlanetType, Earth, JinXing, MuXing, ShuiXing, HuoXing, TuXing, TianWangXing, HaiWangXing)

}  // namespace core
