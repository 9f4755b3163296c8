// One whole headless play frame: the framework launched, the camera rig, the planet deforming and 30 stones in
// flight (tweens, contacts, impacts, pushes, shakes). Goal: under 2 ms, 6% of the 33 ms frame.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "core/app/application_manager.h"
#include "core/app/application_status_manager.h"
#include "core/app/register_types.h"
#include "engine/base/application.h"
#include "engine/render/camera.h"
#include "engine/base/log.h"
#include "engine/base/player_prefs.h"
#include "engine/reflect/register_types.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "game/camera_post_process.h"
#include "game/camera_shake.h"
#include "game/global_logics.h"
#include "game/mesh_deformer.h"
#include "game/planet_controller.h"
#include "game/player_controller.h"
#include "game/register_play_types.h"
#include "game/register_window_types.h"
#include "game/weapon_controls.h"
#include "resources/register_types.h"
#include "resources/resource_manager.h"
#include "sdk/register_sdk.h"

namespace {

// Times single world steps of the play scene while about 30 stones fly. The constructor sets the
// data and asset roots and registers the types before it makes the world, then hangs the camera
// with its game components under a pivot and runs two untimed steps. TopUp launches stones at the
// controller's current planet and InFlight counts them among that planet's children. The benchmark
// refills through this pair between timed steps, so a landed stone does not thin out the load.
struct PlayScene {
  std::unique_ptr<engine::World> world;
  engine::SceneObject* cam = nullptr;
  game::PlanetController* planets = nullptr;

  PlayScene() {
    engine::Debug::SetConsoleEcho(false);
    const auto data = std::filesystem::temp_directory_path() / "planet-play-bench";
    std::filesystem::create_directories(data);
    engine::Application::SetDataRoot(data);
    engine::Application::SetAssetsRoot(std::filesystem::path(PLANET_SOURCE_DIR) / "assets");
    engine::PlayerPrefs::Reload();
    engine::RegisterEngineTypes();
    core::RegisterCoreTypes();
    res::RegisterResourceTypes();
    sdk::RegisterSdk();
    game::RegisterWindowTypes();
    game::RegisterPlayTypes();
    world = std::make_unique<engine::World>();
    res::ResourceManager::Initialize();
    engine::SceneObject::Create("Main").AddComponent<core::ApplicationManager>();
    game::GLReadConfig().Init();
    core::ApplicationStatusManager::s_currentAppStatusName = "PlayStatus";

    auto& pivot = engine::SceneObject::Create("CameraPivot");
    cam = &engine::SceneObject::Create("MainCamera");
    cam->SetTag("MainCamera");
    cam->GetPlacement().SetParent(&pivot, false);
    cam->GetPlacement().SetLocalPosition(game::PlayerController::kPlayPosition);
    cam->AddComponent<engine::Camera>();
    cam->AddComponent<game::CameraShaker>().isUICamera = true;
    planets = &cam->AddComponent<game::PlanetController>();
    cam->AddComponent<game::DrawOn3D>();
    cam->AddComponent<game::PlayerController>();
    cam->AddComponent<game::CameraPostProcess>();
    Step();
    Step();
  }
  // The step is a fixed 1/30 s of game time however long it takes to compute, so a slow machine
  // simulates the same frames as a fast one.
  void Step() { world->Step(1.0f / 30); }

  // Counts direct children of the current planet that are active and carry the tag; a deactivated
  // stone no longer counts, so TopUp replaces it.
  int InFlight() const {
    int n = 0;
    for (auto* child : planets->CurPlanet()->GetPlacement().Children())
      if (child->ActiveSelf() && child->CompareTag("FallingStone")) ++n;
    return n;
  }
  // Stones aimed around the facing side of the planet, each from a control of its own (no cooldown between).
  void TopUp(int count) {
    // The count starts at what already flies, so only the shortfall is launched: with 27 in flight
    // and a target of 30, three attacks run, with k = 0, 1 and 2.
    engine::SceneObject& planet = *planets->CurPlanet();
    for (int i = InFlight(), k = 0; i < count; ++i, ++k) {
      auto control = std::make_shared<game::WeaponControlFallStone>();
      // x cycles through six values from -6 to 6.5 and y through five from -5 to 5. Six and five
      // share no factor, so k = 0 to 29 gives 30 different points.
      const float a = static_cast<float>(k % 6) * 2.5f - 6;
      control->Attack(*cam, {a, static_cast<float>(k % 5) * 2.5f - 5, -19}, planet);
    }
  }
};

void BM_PlayFrameThirtyProjectiles(benchmark::State& state) {
  state.SetLabel("goal: time <= 2ms");
  PlayScene scene;
  scene.TopUp(30);
  for (int i = 0; i < 30; ++i) scene.Step();  // past the launch delay: everything moving
  for (auto _ : state) {
    // The count itself is inside the timed part; only the refill is paused.
    if (scene.InFlight() < 30) {
      state.PauseTiming();
      scene.TopUp(30);
      state.ResumeTiming();
    }
    scene.Step();
  }
  // Read after the last step, so it can be below 30 when stones landed in that step.
  state.counters["in_flight"] = scene.InFlight();
}
BENCHMARK(BM_PlayFrameThirtyProjectiles)->Unit(benchmark::kMicrosecond);

}  // namespace
