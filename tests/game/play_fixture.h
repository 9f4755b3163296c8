#pragma once
// The 3D play for one test: the game fixture's clean settings and packaged content, the two data assets read,
// a launched framework (timers, status machine), and the camera rig built as the scene builds it: a pivot at
// the origin with the main camera below it, carrying the shaker, the planet controller, the marker, the player
// controller and the swirl. Helpers aim touches at world points and count what is in flight.

#include <memory>
#include <string>
#include <vector>

#include "core/app/application_status_manager.h"
#include "core/util/random_service.h"
#include "engine/render/camera.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_object.h"
#include "game/camera_post_process.h"
#include "game/camera_shake.h"
#include "game/global_logics.h"
#include "game/planet_controller.h"
#include "engine/math/random.h"
#include "game/player_controller.h"
#include "game/register_play_types.h"
#include "game_fixture.h"
#include "platform/handheld.h"

namespace testing_support {

class PlayFixture : public GameFixture {
 protected:
  // `launch`: start a bare framework (no first status); a test that starts the game itself passes false.
  explicit PlayFixture(bool launch = true) {
    game::RegisterPlayTypes();
    if (launch) StartPlay();
  }
  // A new world with a freshly launched framework, in the middle of a test.
  void RestartPlay() {
    Restart();
    res::SceneObjectManager::ResetForTests();
    game::AppConfigManager::ResetForTests();
    StartPlay();
  }
  void StartPlay() {
    ResetPlay();
    Launch();
    game::GLReadConfig().Init();
  }
  static void ResetPlay() {
    engine::Input::Reset();
    engine::Physics::ResetContacts();
    game::CameraShakerManager::ResetForTests();
    platform::Handheld::ResetForTests();
    engine::Random::InitState(7);
    core::RandomService::ResetForTests();
  }
  ~PlayFixture() override {
    world.reset();
    game::CameraShakerManager::ResetForTests();
    engine::Input::Reset();
    core::RandomService::ResetForTests();
  }

  // The rig at its play position in the given status, after two frames: the rig starts (and spawns the planet)
  // in the first, the planet starts (and reads its mesh) in the second.
  // An empty status leaves the status machine alone.
  void BuildRig(const std::string& status = "PlayStatus") {
    if (!status.empty()) core::ApplicationStatusManager::s_currentAppStatusName = status;
    pivot = &engine::SceneObject::Create("CameraPivot");
    camObject = &engine::SceneObject::Create("MainCamera");
    camObject->SetTag("MainCamera");
    camObject->GetPlacement().SetParent(pivot, false);
    camObject->GetPlacement().SetLocalPosition(game::PlayerController::kPlayPosition);
    camera = &camObject->AddComponent<engine::Camera>();
    auto shaker = std::make_unique<game::CameraShaker>();
    shaker->cameraTag = "MainCamera";
    shaker->isUICamera = true;
    this->shaker = static_cast<game::CameraShaker*>(&camObject->AddComponent(std::move(shaker)));
    planets = &camObject->AddComponent<game::PlanetController>();
    camObject->AddComponent<game::DrawOn3D>();
    player = &camObject->AddComponent<game::PlayerController>();
    swirl = &camObject->AddComponent<game::CameraPostProcess>();
    Frames(2);
  }

  engine::SceneObject* Planet() const { return planets->CurPlanet(); }
  engine::Vector2 ScreenOf(engine::Vector3 world_point) const {
    const engine::Vector3 s = camera->WorldToScreenPoint(world_point);
    return {s.x, s.y};
  }
  // The point of the planet's surface facing the camera, `offset` to the side.
  engine::Vector3 FacingPoint(engine::Vector3 offset = {}) const {
    engine::RaycastHit hit;
    const engine::Vector3 from = camObject->GetPlacement().Position() + offset;
    const engine::Vector3 to = Planet()->GetPlacement().Position() + offset;
    return engine::Physics::Raycast(engine::Ray(from, to - from), hit) ? hit.point : to;
  }
  void Tap(int finger, engine::Vector2 screen) {
    engine::Input::InjectTouches({engine::Touch{finger, screen, {}, 0, engine::TouchPhase::Began, 1}});
    Frames(1);
    engine::Input::InjectTouches({engine::Touch{finger, screen, {}, 0, engine::TouchPhase::Ended, 1}});
    Frames(1);
  }
  // Active objects of a tag under the planet (projectiles fly as its children), in launch order.
  std::vector<engine::SceneObject*> Launched(const std::string& tag) const {
    std::vector<engine::SceneObject*> out;
    if (engine::SceneObject* planet = Planet())
      for (auto* child : planet->GetPlacement().Children())
        if (child->ActiveSelf() && child->CompareTag(tag)) out.push_back(child);
    return out;
  }
  int InFlight(const std::string& tag) const { return static_cast<int>(Launched(tag).size()); }
  engine::SceneObject* FirstInFlight(const std::string& tag) const {
    const auto all = Launched(tag);
    return all.empty() ? nullptr : all.front();
  }

  engine::SceneObject* pivot = nullptr;
  engine::SceneObject* camObject = nullptr;
  engine::Camera* camera = nullptr;
  game::CameraShaker* shaker = nullptr;
  game::PlanetController* planets = nullptr;
  game::PlayerController* player = nullptr;
  game::CameraPostProcess* swirl = nullptr;
};

}  // namespace testing_support
