/*
 * Applies boolean mesh operations to two statically held scene objects and puts the result in
 * place of the first. The routine and the immediate call both pass the same check before they
 * start and end in the same replacement. Since the replacement becomes the new MainPlanet,
 * successive carvings build on each other.
 */
#include "game/csg_manager.h"

#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "game/planet.h"

namespace game {

using Holvane::CSG::CSG;
using Holvane::CSG::Model;

engine::Ref<engine::SceneObject> CSGManager::MainPlanet;
engine::Ref<engine::SceneObject> CSGManager::SubtrahendObj;

void CSGManager::OnStarted() { StartRoutine(CorDoSubstract()); }

void CSGManager::OnFrame() {
  // Scaling by frame time gives about 0.01 units per second at any frame rate, so one unit takes
  // some 100 seconds.
  if (engine::SceneObject* sub = SubtrahendObj.Get()) {
    sub->GetPlacement().Translate(sub->GetPlacement().Forward() * (engine::Time::DeltaTime() * 0.01f));
  }
}

void CSGManager::OnQuitting() { StopAllRoutines(); }

bool CSGManager::CanCarve() const {
  engine::SceneObject* main = MainPlanet.Get();
  engine::SceneObject* sub = SubtrahendObj.Get();
  if (main == nullptr || sub == nullptr) {
    engine::Debug::LogWarning("CSGManager: MainPlanet and SubtrahendObj are not both set");
    return false;
  }
  // Replace gives its result neither this component nor a tag, so a carved object passes the check
  // again on the next pass.
  if (main->GetComponent<Planet>() != nullptr || main->CompareTag("Planet")) {
    engine::Debug::LogError("CSGManager: refusing to carve the live planet " + main->Name());
    return false;
  }
  return true;
}

engine::Routine CSGManager::CorDoSubstract() {
  // Each pass is awaited before the next starts, because it carves the object the previous one
  // left in MainPlanet. A refused pass ends early without stopping the loop.
  for (int i = 0; i < kCarvings; ++i) co_await CorDoBooleanOperation(BoolOp::SubtractLR);
}

// Only SubtractLR is spread over frames; the other operations compute within a single step.
engine::Routine CSGManager::CorDoBooleanOperation(BoolOp op) {
  if (!CanCarve()) co_return;
  std::optional<Model> model;
  if (op == BoolOp::SubtractLR) {
    co_await CSG::CorSubtract(*MainPlanet.Get(), *SubtrahendObj.Get());
    // The finished model is handed over in the static CSG::result. Moving from it does not empty
    // it, so the reset keeps a later operation from picking up a stale result.
    model = std::move(CSG::result);
    CSG::result.reset();
    // The objects may have gone while the subtraction ran over its frames.
    if (!CanCarve()) co_return;
  } else if (op == BoolOp::Union) {
    model = CSG::Union(*SubtrahendObj.Get(), *MainPlanet.Get());
  } else if (op == BoolOp::SubtractRL) {
    model = CSG::Subtract(*SubtrahendObj.Get(), *MainPlanet.Get());
  } else {
    model = CSG::Intersect(*SubtrahendObj.Get(), *MainPlanet.Get());
  }
  if (model) Replace(std::move(*model));
}

bool CSGManager::DoBooleanOperation(BoolOp op) {
  if (!CanCarve()) return false;
  engine::SceneObject& main = *MainPlanet.Get();
  engine::SceneObject& sub = *SubtrahendObj.Get();
  std::optional<Model> model;
  switch (op) {
    case BoolOp::Union: model = CSG::Union(main, sub); break;
    case BoolOp::SubtractLR: model = CSG::Subtract(main, sub); break;
    case BoolOp::SubtractRL: model = CSG::Subtract(sub, main); break;
    default: model = CSG::Intersect(sub, main); break;
  }
  if (!model) return false;
  Replace(std::move(*model));
  return true;
}

void CSGManager::Replace(Model model) {
  engine::SceneObject& obj = engine::SceneObject::Create("Composite");
  obj.AddComponent<engine::MeshFilter>().SetSharedMesh(model.mesh());
  obj.AddComponent<engine::MeshRenderer>().SetSharedMaterials(model.materials());
  composite = &obj;
  // The old object has to go before MainPlanet is repointed, as that reference is the only way to
  // reach it here.
  if (engine::SceneObject* old = MainPlanet.Get()) old->GetWorld().Destroy(*old);
  MainPlanet = &obj;
  ++replacements_;
}

}  // namespace game
