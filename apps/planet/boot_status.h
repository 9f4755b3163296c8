#pragma once
// The start report: the settled mode, the version and where the resources come from, logged once the
// first scene has launched. BootStatus makes the same report as a first status of its own (for scenes
// without the game).

#include <boost/describe/class.hpp>

#include "core/app/application_status.h"

namespace planet {

class BootStatus : public core::IApplicationStatus {
 public:
  void OnEnterStatus() override;
};
BOOST_DESCRIBE_STRUCT(BootStatus, (core::IApplicationStatus), ())

bool ReportBoot();
void RegisterPlanetTypes();

}  // namespace planet
