/*
 * Fills the one shared TypeRegistry with the engine's component classes, covering animation,
 * audio, rendering, physics and the UI toolkit, through one Register call for each class. The
 * calls run unconditionally and in a fixed order.
 */
#include "engine/reflect/register_types.h"

#include "engine/render/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/physics/physics.h"
#include "engine/ui/rect_transform.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/reflect/type_registry.h"
#include "engine/ui/ui_aspect_ratio_fitter.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/ui_controls.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_graphic.h"

namespace engine {

// Keeps no record of having run, so a second call would repeat every Register; the caller has to
// keep it to once. A new engine component needs its own line here, as nothing in this function
// discovers classes by itself.
void RegisterEngineTypes() {
  // Bound by reference so that the registrations land in the shared instance.
  auto& registry = TypeRegistry::Instance();
  registry.Register<Animator>();
  registry.Register<AudioSource>();
  registry.Register<ParticleSystem>();
  registry.Register<LineRenderer>();
  registry.Register<TrailRenderer>();
  registry.Register<Renderer>();
  registry.Register<SpriteRenderer>();
  registry.Register<TextMesh>();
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
  // Belongs with the UI classes below, although it follows the colliders.
  registry.Register<RectTransform>();
  // UI toolkit
  registry.Register<Canvas>();
  registry.Register<GraphicRaycaster>();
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
  registry.Register<CanvasScaler>();
  registry.Register<EventTrigger>();
  registry.Register<AspectRatioFitter>();
}

}  // namespace engine
