#pragma once
// The game's six application statuses. Each opens its window on entry (the status machine closes it when
// the status is left); home, play and jump then announce themselves on the global event bus so that the
// scene components (player controller, planet, jump swirl) move the camera and start the jump. The
// statuses hold no state: the windows' buttons switch between them.
//
//   UserAgreementStatus  -> HomeStatus (faded: the splash advert closed, or the agreement answered)
//   HomeStatus -> PlayStatus -> MenuStatus | SelectPlanetStatus -> JumpStatus -> PlayStatus (unfaded)

#include <boost/describe/class.hpp>

#include "core/app/application_status.h"
#include "core/events/global_event.h"

namespace game {

class UserAgreementStatus : public core::IApplicationStatus {
 public:
  void OnEnterStatus() override;
  // The splash advert's close (or the agreement refused outside Release): home, with a fade.
  void EnterHomeStatus(core::EventArgs args);
};
BOOST_DESCRIBE_STRUCT(UserAgreementStatus, (core::IApplicationStatus), ())

class HomeStatus : public core::IApplicationStatus {
 public:
  void OnEnterStatus() override;
  void OnExitStatus() override {}
};
BOOST_DESCRIBE_STRUCT(HomeStatus, (core::IApplicationStatus), ())

class PlayStatus : public core::IApplicationStatus {
 public:
  void OnEnterStatus() override;
  void OnExitStatus() override {}
};
BOOST_DESCRIBE_STRUCT(PlayStatus, (core::IApplicationStatus), ())

class MenuStatus : public core::IApplicationStatus {
 public:
  void OnEnterStatus() override;
  void OnExitStatus() override {}
};
BOOST_DESCRIBE_STRUCT(MenuStatus, (core::IApplicationStatus), ())

class SelectPlanetStatus : public core::IApplicationStatus {
 public:
  void OnEnterStatus() override;
  void OnExitStatus() override {}
};
BOOST_DESCRIBE_STRUCT(SelectPlanetStatus, (core::IApplicationStatus), ())

class JumpStatus : public core::IApplicationStatus {
 public:
  void OnEnterStatus() override;
  void OnExitStatus() override {}
};
BOOST_DESCRIBE_STRUCT(JumpStatus, (core::IApplicationStatus), ())

void RegisterGameStatuses();

}  // namespace game
