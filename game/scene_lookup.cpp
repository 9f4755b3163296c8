/*
 * Walks the current world's object trees depth first, parent before children, and stops at the
 * first match; without a world the result is null.
 */
#include "game/scene_lookup.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace game {

namespace {
engine::SceneObject* FindIn(engine::SceneObject& object, std::string_view tag) {
  // An inactive object hides its whole subtree, so the search can skip everything below it.
  if (!object.ActiveInHierarchy()) return nullptr;
  if (object.CompareTag(tag) && !object.IsDestroyed()) return &object;
  for (engine::SceneObject* child : object.GetPlacement().Children())
    if (auto* found = FindIn(*child, tag)) return found;
  return nullptr;
}
}  // namespace

engine::SceneObject* FindActiveWithTag(std::string_view tag) {
  engine::World* world = engine::World::TryCurrent();
  if (!world) return nullptr;
  for (engine::SceneObject* root : world->RootObjects())
    if (auto* found = FindIn(*root, tag)) return found;
  return nullptr;
}

}  // namespace game
