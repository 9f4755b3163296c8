#pragma once
// A clean framework for one test: a fresh world, empty chains and slots, an empty preference store in a
// temporary data root.

#include <gtest/gtest.h>

#include <memory>

#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "core/app/application_manager.h"
#include "core/app/application_status_manager.h"
#include "core/events/global_event.h"
#include "core/app/global_logic.h"
#include "core/events/timer.h"
#include "engine/base/application.h"
#include "engine/base/player_prefs.h"
#include "engine/scene/world.h"

namespace testing_support {

class CoreFixture : public ::testing::Test {
 protected:
  CoreFixture() {
    engine::Application::ResetForTests();
    engine::Application::SetDataRoot(dir.Path());
    engine::PlayerPrefs::Reload();
    ResetCore();
  }
  ~CoreFixture() override {
    world.reset();
    ResetCore();
    engine::PlayerPrefs::Reload();
    engine::Application::ResetForTests();
  }

  static void ResetCore() {
    core::ApplicationManager::ResetForTests();
    core::ApplicationStatusManager::ResetForTests();
    core::GlobalEvent::ResetForTests();
    core::GlobalLogicManager::ResetForTests();
    core::Timer::ResetForTests();
  }
  // A new world and a clean framework in the middle of a test.
  void Restart() {
    world.reset();
    world = std::make_unique<engine::World>();
    ResetCore();
  }

  // Makes the entry object as the first scene would: fields set first, then added (which launches).
  core::ApplicationManager& Launch(std::unique_ptr<core::ApplicationManager> app) {
    auto& object = engine::SceneObject::Create("Main");
    return static_cast<core::ApplicationManager&>(object.AddComponent(std::move(app)));
  }
  core::ApplicationManager& Launch(const std::string& first_status = "",
                                   core::AppMode mode = core::AppMode::Developing) {
    auto app = std::make_unique<core::ApplicationManager>();
    app->m_Status = first_status;
    app->m_AppMode = mode;
    return Launch(std::move(app));
  }
  void Frames(int n, float dt = 1.0f / 30) {
    for (int i = 0; i < n; ++i) world->Step(dt);
  }

  TempDir dir;
  LogCapture log;
  std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
};

}  // namespace testing_support
