#pragma once
// BootStatus: the application's own first status until the game's statuses take over. It reports the
// settled mode and the version once it is entered.

#include <boost/describe/class.hpp>

#include "core/application_status.h"

namespace planet {

class BootStatus : public core::IApplicationStatus {
 public:
  void OnEnterStatus() override;
};
BOOST_DESCRIBE_STRUCT(BootStatus, (core::IApplicationStatus), ())

void RegisterPlanetTypes();

}  // namespace planet
