/*
 * Fills the shared TypeRegistry with engine types, from animation and audio through cameras and
 * physics to the UI controls, in one plain list of calls.
 */
#include "engine/register_types.h"

#include "engine/animator.h"
#include "engine/audio_source.h"
#include "engine/camera.h"
#include "engine/line_renderer.h"
#include "engine/mesh_renderer.h"
#include "engine/particle_system.h"
#include "engine/physics.h"
#include "engine/rect_transform.h"
#include "engine/renderer.h"
#include "engine/type_registry.h"
#include "engine/ui_canvas.h"
#include "engine/ui_controls.h"
#include "engine/ui_event_system.h"
#include "engine/ui_graphic.h"

namespace engine {

// The list takes effect only when this function runs; including the headers registers nothing by
// itself here. It isn't ordered base first: LineRenderer and TrailRenderer go in ahead of
// Renderer, which they derive from. A new type needs a line here and its header above, since
// Register takes the class as a template argument.
void RegisterEngineTypes() {
  auto& registry = TypeRegistry::Instance();
  registry.Register<Animator>();
  registry.Register<AudioSource>();
  registry.Register<ParticleSystem>();
  registry.Register<LineRenderer>();
  registry.Register<TrailRenderer>();
  registry.Register<Renderer>();
  // meshes
  registry.Register<MeshFilter>();
  registry.Register<MeshRenderer>();
  registry.Register<Camera>();
  // physics
  registry.Register<Rigidbody>();
  registry.Register<Collider>();
  registry.Register<SphereCollider>();
  registry.Register<BoxCollider>();
  registry.Register<MeshCollider>();
  registry.Register<RectTransform>();
  // UI toolkit
  registry.Register<Canvas>();
  registry.Register<Graphic>();
  registry.Register<Image>();
  registry.Register<RawImage>();
  registry.Register<Text>();
  registry.Register<Mask>();
  registry.Register<Selectable>();
  registry.Register<Button>();
  registry.Register<Toggle>();
  registry.Register<Slider>();
  registry.Register<InputField>();
  registry.Register<ScrollRect>();
  registry.Register<EventSystem>();
}

}  // namespace engine
