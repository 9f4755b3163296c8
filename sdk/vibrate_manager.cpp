/*
 * Sends vibration pulses to the device, once or from a repeating named timer, if the game's switch
 * allows it.
 */
#include "sdk/vibrate_manager.h"

#include "core/events/timer.h"
#include "platform/handheld.h"

namespace sdk {

namespace {
void Pulse(core::TimerArgs) { platform::Handheld::Vibrate(); }
}  // namespace

std::function<bool()>& VibrateManager::VibrateSwitch() {
  static std::function<bool()> slot;
  return slot;
}

bool VibrateManager::IsOpen() {
  auto& s = VibrateSwitch();
  return !s || s();
}

void VibrateManager::VibrateOneShot() {
  if (IsOpen()) platform::Handheld::Vibrate();
}

// The switch is read once, at the start; Pulse does not read it, so a running repeat goes on until
// StopVibrate destroys the timer by the same name.
void VibrateManager::StartVibrate() {
  if (!IsOpen()) return;
  core::TimerCallBack pulse;
  pulse.Add<&Pulse>();
  core::Timer::AddTimer(0.5f, true, -1, std::string("Vibrate"), std::move(pulse));
}

void VibrateManager::StopVibrate() { core::Timer::DestroyTimer(std::string("Vibrate"), false); }

}  // namespace sdk
