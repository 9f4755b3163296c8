#pragma once
// The game's two global logic objects, made by name at launch in the entry object's list:
// GLReadConfig loads the two data assets; GLUserConfigManager reads the three switches from the player
// preferences. The first status needs both done (the agreement status reads the first-start switch).

#include <boost/describe/class.hpp>

#include "core/app/global_logic.h"

namespace game {

class GLReadConfig : public core::IApplicationGlobalLogic {
 public:
  void Init() override;
};
BOOST_DESCRIBE_STRUCT(GLReadConfig, (core::IApplicationGlobalLogic), ())

class GLUserConfigManager : public core::IApplicationGlobalLogic {
 public:
  void Init() override;
};
BOOST_DESCRIBE_STRUCT(GLUserConfigManager, (core::IApplicationGlobalLogic), ())

}  // namespace game
