/*
 * Turns polled input into one call of a boot trigger. Init builds detectors from the factory list
 * into a shared static vector and hands each one the settings and a copy of the trigger; after
 * that OnUpdate and OnGUI walk the vector. Each detector latches isBoot when its gesture is seen
 * and ignores later input, so Init has to come before any polling has an effect.
 */
#include "diagnostics/boot_gestures.h"

#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/base/application.h"

namespace diag {
namespace {

std::vector<std::unique_ptr<BootFunctionBase>>& Detectors() {
  static std::vector<std::unique_ptr<BootFunctionBase>> detectors;  // main thread only
  return detectors;
}

}  // namespace

void KeyboardBootConsole::OnInit(const ERCSettingData& c, std::function<void()> onTriggerBoot) {
  config = c;
  OnTriggerBoot = std::move(onTriggerBoot);
  engine::Debug::Log("KeyboardBootConsole.init");
}

void KeyboardBootConsole::OnUpdate() {
  using engine::Input;
  using engine::Key;
  if (isBoot) return;
  if (!(Input::GetKey(Key::F12) && Input::GetKey(Key::A) && Input::GetKey(Key::LeftShift))) return;
  engine::Debug::Log("KeyboardBootConsole.OnTriggerBoot");
  isBoot = true;  // set first: a trigger that throws must not fire again next frame
  if (OnTriggerBoot) OnTriggerBoot();
}

void TouchScreenBootConsole::OnInit(const ERCSettingData& c, std::function<void()> onTriggerBoot) {
  config = c;
  OnTriggerBoot = std::move(onTriggerBoot);
}

void TouchScreenBootConsole::OnUpdate() {
  using engine::Input;
  // Exactly one finger must be down: a second touch anywhere rules the gesture out for that frame.
  if (isBoot || Input::TouchCount() != 1) return;
  const engine::Touch& touch = Input::GetTouch(0);
  if (touch.tapCount < tapCount) return;
  const int w = engine::Screen::Width();
  const int h = engine::Screen::Height();
  const float x = touch.position.x;
  const float y = touch.position.y;
  if (!(x > 0 && x < static_cast<float>(w / 3))) return;
  // Touch y grows upward, so the top third has the large values. On a 1080 x 1920 screen x must
  // lie between 0 and 360 and y between 1280 and 1920, all four bounds excluded.
  if (!(y > static_cast<float>(h - h / 3) && y < static_cast<float>(h))) return;
  engine::Debug::Log("TouchScreenBootConsole.OnTriggerBoot");
  isBoot = true;
  if (OnTriggerBoot) OnTriggerBoot();
}

std::vector<std::function<std::unique_ptr<BootFunctionBase>()>>& ConsoleBootManager::Kinds() {
  static std::vector<std::function<std::unique_ptr<BootFunctionBase>()>> kinds = {
      [] { return std::make_unique<KeyboardBootConsole>(); },
      [] { return std::make_unique<TouchScreenBootConsole>(); },
  };
  return kinds;
}

void ConsoleBootManager::Init(const ERCSettingData& config, std::function<void()> onTriggerBoot) {
  auto& kinds = Kinds();
  engine::Debug::Log("types.cout:" + std::to_string(kinds.size()));
  auto& detectors = Detectors();
  const std::size_t first = detectors.size();
  for (auto& make : kinds) {
    engine::Guarded("ConsoleBootManager: ", [&] {
      if (auto d = make()) detectors.push_back(std::move(d));
    });
  }
  // Starts at the first detector added by this call, so a repeated Init does not initialise the
  // earlier ones again.
  for (std::size_t i = first; i < detectors.size(); ++i)
    engine::Guarded("ConsoleBootManager: ", [&] { detectors[i]->OnInit(config, onTriggerBoot); });
}

void ConsoleBootManager::OnUpdate() {
  auto& detectors = Detectors();
  // Indexed rather than iterator-based: a trigger that calls Init grows the vector, which would
  // invalidate iterators.
  for (std::size_t i = 0; i < detectors.size(); ++i)
    engine::Guarded("ConsoleBootManager: ", [&] { detectors[i]->OnUpdate(); });
}

void ConsoleBootManager::OnGUI() {
  auto& detectors = Detectors();
  for (std::size_t i = 0; i < detectors.size(); ++i)
    engine::Guarded("ConsoleBootManager: ", [&] { detectors[i]->OnGUI(); });
}

std::size_t ConsoleBootManager::Count() { return Detectors().size(); }

void ConsoleBootManager::ResetForTests() { Detectors().clear(); }

}  // namespace diag
