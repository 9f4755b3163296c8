#pragma once
// The persistent component that runs the resource layer's routines (asynchronous loads): a scene singleton on
// its own object that survives scene loads, made on first use.

#include <boost/describe/class.hpp>

#include "core/singleton.h"

namespace res {

class ResourcesRoutineHost : public core::SceneSingleton<ResourcesRoutineHost> {
 public:
  BOOST_DESCRIBE_CLASS(ResourcesRoutineHost, (core::SceneSingleton<ResourcesRoutineHost>), (), (), ())
};

}  // namespace res
