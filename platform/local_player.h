#pragma once
// The platform's local player (the Game Center sign-in of an iPhone), stood in: an id, a name, whether the
// player is signed in, and an authenticate call whose completion arrives once, on the main thread, a few
// frames later, as the platform would report it.
//
// Scenario (the member "game_center" of the scenario file; every member optional):
//   { "player_id": "G:1", "player_name": "Ann",   the signed-in player
//     "authenticates": true,                      whether authentication succeeds (and signs the player in)
//     "delay_frames": 1 }                         frames until the completion arrives (at least the next)

#include <boost/json/fwd.hpp>

#include <functional>
#include <string>

namespace platform {

struct LocalPlayerScenario {
  std::string player_id;
  std::string player_name;
  bool authenticates = false;
  int delay_frames = 1;

  // Throws engine::Exception naming the member when the value is malformed.
  static LocalPlayerScenario FromJson(const boost::json::value& value);
};

class LocalPlayer {
 public:
  static void SetScenario(LocalPlayerScenario scenario);
  static std::string Id();     // "" until signed in
  static std::string Name();   // "" until signed in
  static bool Authenticated();
  // Starts an authentication; `done(success)` runs on the main thread once it completes.
  static void Authenticate(std::function<void(bool success)> done);
  static void Reset();  // no scenario, nobody signed in
};

}  // namespace platform
