/*
 * Puts the selected planet in the scene and feeds pointer hits to its material. The start of a
 * jump hands the planet back to the pool, and arrival spawns the type then selected in
 * AppConfigManager. Each spawn also has the marker component on the same object look up its
 * renderer again. On a press of button 0 the marker casts a ray and writes the hit point into that
 * renderer's material.
 */
#include "game/planet_controller.h"

#include "core/events/event_keys.h"
#include "engine/render/camera.h"
#include "engine/input/input.h"
#include "engine/base/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_object.h"
#include "game/app_config_manager.h"
#include "game/scene_lookup.h"
#include "resources/scene_object_manager.h"

namespace game {

using core::EnumLogicMsg;
using res::SceneObjectManager;

void PlanetController::OnStarted() {
  core::GlobalEvent::AddEvent(EnumLogicMsg::ArriveTargetPlanet,
                              core::Handler<&PlanetController::ArriveTargetPlanetCallBack>(this));
  core::GlobalEvent::AddEvent(EnumLogicMsg::StartJump, core::Handler<&PlanetController::StartJumpCallBack>(this));
  Spawn(AppConfigManager::CurSelectPlanetType);
}

void PlanetController::StartJumpCallBack(core::EventArgs) {
  if (engine::SceneObject* planet = curPlanet_.Get()) SceneObjectManager::DestroySceneObjectByPool(planet, true);
}

// Spawn parks nothing itself, so this counts on StartJump having handed the old planet back first.
void PlanetController::ArriveTargetPlanetCallBack(core::EventArgs) { Spawn(AppConfigManager::CurSelectPlanetType); }

void PlanetController::ChangePlanetCallBack(core::EventArgs args) {
  // Missing or wrongly typed arguments return before anything is parked, so the current planet is
  // left alone.
  if (args.empty()) return;
  const auto* type = args[0].TryGet<core::PlanetType>();
  if (!type) return;
  if (engine::SceneObject* planet = curPlanet_.Get()) SceneObjectManager::DestroySceneObjectByPool(planet, true);
  Spawn(*type);
}

void PlanetController::Spawn(core::PlanetType type) {
  auto data = AppConfigManager::GetPlanetData(type);
  if (!data) {
    engine::Debug::LogError("PlanetController: no planet data for planet type " +
                            std::to_string(static_cast<int>(type)));
    return;
  }
  engine::SceneObject* planet = SceneObjectManager::CreateSceneObjectByPool(data->TemplateName, nullptr, true);
  // Stored before the null check: a failed creation clears the reference, whereas a missing data
  // row returns earlier and keeps the old one.
  curPlanet_ = planet;
  if (!planet) return;
  planet->GetPlacement().SetPosition({0, 0, 0});
  planet->GetPlacement().SetRotation(engine::Quaternion::Identity());
  // Must follow the creation, since the renderer is found by searching the scene for the planet's
  // tag.
  if (auto* draw = Owner().GetComponent<DrawOn3D>()) draw->SetPlanetMR();
}

// ---- marker ----

int DrawOn3D::CircleCenterPoint() {
  static const int id = engine::Material::PropertyToID("_CircleCenterPoint");
  return id;
}

void DrawOn3D::OnStarted() { cam_ = engine::Camera::Main(); }

void DrawOn3D::SetPlanetMR() {
  engine::SceneObject* planet = FindActiveWithTag("Planet");
  // With no tagged object the reference becomes null, and later presses leave the materials
  // untouched.
  planetMR_ = planet ? planet->GetComponent<engine::MeshRenderer>() : nullptr;
}

void DrawOn3D::OnFrame() {
  if (!engine::Input::GetMouseButtonDown(0)) return;
  engine::Camera* cam = cam_.Get();
  if (!cam) return;
  engine::RaycastHit hit;
  if (engine::Physics::Raycast(cam->ScreenPointToRay(engine::Input::MousePosition()), hit))
    StartRoutine(CorDrawMat(hit.point));
}

engine::Routine DrawOn3D::CorDrawMat(engine::Vector3 point) {
  if (engine::MeshRenderer* renderer = planetMR_.Get())
    if (const auto& material = renderer->GetMaterial())
      material->SetVector(CircleCenterPoint(), engine::Vector4{point.x, point.y, point.z, 0});
  co_await engine::NextFrame{};
}

}  // namespace game
