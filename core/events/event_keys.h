#pragma once
// Keys of the global event bus that several subsystems share: the game's logic and window events, and the
// advert bridge's closes. They live here, below all of their users.

#include <boost/describe/enum.hpp>

namespace core {

enum class EnumLogicMsg {
  ShowTips = 0,
  ShowConfirmBox = 1,
  StartDrawLottery = 2,
  SelectWeapon = 3,
  RefreshMesh = 4,
  ResetMesh = 5,
  ChangePlanet = 6,
  GoPlayStatus = 7,
  GoHomeStatus = 8,
  StartJump = 9,
  ArriveTargetPlanet = 10,
};
BOOST_DESCRIBE_ENUM(EnumLogicMsg, ShowTips, ShowConfirmBox, StartDrawLottery, SelectWeapon, RefreshMesh, ResetMesh,
                    ChangePlanet, GoPlayStatus, GoHomeStatus, StartJump, ArriveTargetPlanet)

enum class EnumUIMsg { ShowTips = 0, ShowConfirmTips = 1, AddPlayerCoinNum = 2, UpdatePlayerCoinNum = 3 };
BOOST_DESCRIBE_ENUM(EnumUIMsg, ShowTips, ShowConfirmTips, AddPlayerCoinNum, UpdatePlayerCoinNum)

// Raised when the Android side reports an advert closed: the launch splash, the back-key advert.
enum class EnumADMsg { CloseSlotSpashAD = 0, CloseSlotPhsicsBackAD = 1 };
BOOST_DESCRIBE_ENUM(EnumADMsg, CloseSlotSpashAD, CloseSlotPhsicsBackAD)

}  // namespace core
