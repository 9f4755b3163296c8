/*
 * Queues text messages for named scene objects and hands them to matching component methods found
 * by reflection. SendEngineMessage does no lookup: it posts a closure, and DeliverEngineMessage
 * searches for the object when that closure runs, so what counts is the scene at delivery, not at
 * sending. AfterFrames counts down through the same world queue.
 */
#include "platform/engine_message.h"

#include <typeindex>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/reflect/value.h"
#include "engine/scene/world.h"

namespace platform {

void SendEngineMessage(std::string object_name, std::string method, std::string text) {
  engine::World* world = engine::World::TryCurrent();
  if (!world) {
    engine::Debug::LogWarning("engine message " + method + " to " + object_name + " dropped: no world");
    return;
  }
  world->Post([object_name = std::move(object_name), method = std::move(method), text = std::move(text)] {
    DeliverEngineMessage(object_name, method, text);
  });
}

int DeliverEngineMessage(const std::string& object_name, const std::string& method, const std::string& text) {
  engine::SceneObject* object = engine::SceneObject::Find(object_name);
  if (!object) {
    engine::Debug::LogError("SendMessage: object " + object_name + " not found!");
    return 0;
  }
  // Collect the receivers first: a handler may add or remove components of the object.
  std::vector<engine::Ref<engine::Component>> receivers;
  // Runs parallel to receivers: methods[i] belongs to receivers[i], so both must grow together.
  std::vector<const engine::MethodInfo*> methods;
  auto& registry = engine::TypeRegistry::Instance();
  for (const auto& component : object->Components()) {
    const engine::Component& receiver = *component;
    const engine::TypeInfo* type = registry.Find(std::type_index(typeid(receiver)));
    if (!type) continue;
    const engine::MethodInfo* m = type->FindMethod(method);
    if (!m || m->is_static || m->params.size() != 1) continue;
    receivers.emplace_back(component.get());
    methods.push_back(m);
  }
  if (receivers.empty()) {
    engine::Debug::LogError("SendMessage " + method + " has no receiver on " + object_name + "!");
    return 0;
  }
  const engine::Value arg[1] = {engine::Value(text)};
  int delivered = 0;
  for (std::size_t i = 0; i < receivers.size(); ++i) {
    // An earlier handler may have destroyed this component, in which case it is skipped and not
    // counted.
    engine::Component* c = receivers[i].Get();
    if (!c) continue;
    // The method was looked up by the dynamic type, so it needs the address of the most derived
    // object, which can differ from that of the Component base.
    methods[i]->Invoke(dynamic_cast<void*>(c), arg);
    ++delivered;
  }
  return delivered;
}

void AfterFrames(int frames, std::function<void()> work) {
  engine::World* world = engine::World::TryCurrent();
  if (!world) return;
  if (frames <= 1) {
    world->Post(std::move(work));
    return;
  }
  // Each hop uses up one frame: 3 posts a hop to 2, then to 1, which posts the work itself, so it
  // runs in the third frame. The lambda is mutable so that the work can be moved out of it.
  world->Post([frames, work = std::move(work)]() mutable { AfterFrames(frames - 1, std::move(work)); });
}

}  // namespace platform
