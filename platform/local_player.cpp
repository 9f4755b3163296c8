/*
 * Plays back a sign-in from a scenario, keeping the scenario and the signed-in flag in one
 * process-wide state behind a lock. Authenticate schedules a completion through AfterFrames; that
 * completion copies the scenario's outcome into the flag and then reports it. Id and Name give the
 * scenario's values only while the flag is set.
 */
#include "platform/local_player.h"

#include <boost/json.hpp>

#include <mutex>

#include "engine/base/log.h"
#include "platform/engine_message.h"

namespace platform {

namespace {

struct State {
  std::mutex lock;  // guards everything here: the platform may ask from any thread
  LocalPlayerScenario scenario;
  bool authenticated = false;
};
State& S() {
  static State s;
  return s;
}

[[noreturn]] void Malformed(const std::string& why) { throw engine::Exception("game_center scenario: " + why); }

}  // namespace

LocalPlayerScenario LocalPlayerScenario::FromJson(const boost::json::value& value) {
  if (!value.is_object()) Malformed("must be an object");
  LocalPlayerScenario s;
  const auto& o = value.get_object();
  // An absent member keeps its default; one of the wrong kind throws.
  auto text = [&](const char* key, std::string& out) {
    if (auto* v = o.if_contains(key)) {
      if (!v->is_string()) Malformed(std::string(key) + " must be text");
      out = std::string(v->get_string());
    }
  };
  text("player_id", s.player_id);
  text("player_name", s.player_name);
  if (auto* v = o.if_contains("authenticates")) {
    if (!v->is_bool()) Malformed("authenticates must be true or false");
    s.authenticates = v->get_bool();
  }
  if (auto* v = o.if_contains("delay_frames")) {
    if (!v->is_int64() || v->get_int64() < 0 || v->get_int64() > 1000) Malformed("delay_frames must be 0 to 1000");
    s.delay_frames = static_cast<int>(v->get_int64());
  }
  return s;
}

// Leaves the signed-in flag alone, so a player already signed in takes the new id and name at
// once.
void LocalPlayer::SetScenario(LocalPlayerScenario scenario) {
  std::lock_guard guard(S().lock);
  S().scenario = std::move(scenario);
}

std::string LocalPlayer::Id() {
  std::lock_guard guard(S().lock);
  return S().authenticated ? S().scenario.player_id : std::string();
}

std::string LocalPlayer::Name() {
  std::lock_guard guard(S().lock);
  return S().authenticated ? S().scenario.player_name : std::string();
}

bool LocalPlayer::Authenticated() {
  std::lock_guard guard(S().lock);
  return S().authenticated;
}

void LocalPlayer::Authenticate(std::function<void(bool)> done) {
  int frames = 1;
  {
    std::lock_guard guard(S().lock);
    // Only the delay is fixed now; the outcome is read on completion, so a scenario set in between
    // decides it.
    frames = S().scenario.delay_frames;
  }
  AfterFrames(frames, [done = std::move(done)] {
    bool success = false;
    {
      // Released before done runs, since done may call Id or Name and the mutex is not recursive.
      std::lock_guard guard(S().lock);
      success = S().scenario.authenticates;
      S().authenticated = success;
    }
    if (done) done(success);
  });
}

// Does not cancel a scheduled completion, which would then report false unless a new scenario is
// set first.
void LocalPlayer::Reset() {
  std::lock_guard guard(S().lock);
  S().scenario = {};
  S().authenticated = false;
}

}  // namespace platform
