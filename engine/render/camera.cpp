/*
 * Turns points between world, viewport and screen space, and drives the rendering of enabled
 * cameras. Enabling a camera puts it in a process-wide list and hooks RenderAll into its world;
 * RenderAll sorts a copy of that list and calls Render on the cameras. Render readies the camera's
 * frame, lets the installed scene renderer draw, then runs the image callbacks. The conversions
 * share one convention: view coordinates from -1 to 1, scaled by the field of view or the
 * orthographic size.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/base/application.h"
#include "engine/scene/engine_callbacks.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

// The list holds plain pointers that own nothing; OnDisabled must take a camera out before it goes
// away.
struct Cameras {
  std::vector<Camera*> enabled;
  Camera::SceneRenderer renderer;
};

Cameras& All() {
  static Cameras c;
  return c;
}

}  // namespace

Camera* Camera::Main() {
  for (Camera* c : All().enabled)
    if (c->Owner().CompareTag("MainCamera")) return c;
  return nullptr;
}

const std::vector<Camera*>& Camera::AllCameras() { return All().enabled; }

void Camera::OnEnabled() {
  All().enabled.push_back(this);
  World& world = Owner().GetWorld();
  // The id names a plain function without an object, so several cameras in one world find the same
  // hook and RenderAll is added once. OnDisabled leaves the hook in place; with no cameras enabled
  // it has nothing to draw.
  const HandlerId id{nullptr, FunctionKeyOf<&Camera::RenderAll>()};
  auto ids = world.RenderHooks().Ids();
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) world.RenderHooks().Add<&Camera::RenderAll>();
}

void Camera::OnDisabled() { std::erase(All().enabled, this); }

// The screen size is raised to at least 1, so that Aspect and the screen conversions don't divide
// by zero before a screen size is known.
int Camera::PixelWidth() const { return target_ ? target_->Width() : std::max(Screen::Width(), 1); }
int Camera::PixelHeight() const { return target_ ? target_->Height() : std::max(Screen::Height(), 1); }
float Camera::Aspect() const {
  return aspect_ ? *aspect_ : static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight());
}

// z is exactly 1 and the vector isn't normalised, so multiplying it by a depth gives the point at
// that depth. With a field of view of 90 and aspect 1, the corner (1, 1) gives about (1, 1, 1).
Vector3 Camera::ViewDirection(float ndc_x, float ndc_y) const {
  const float half = std::tan(fieldOfView * 0.5f * kDeg2Rad);
  return {ndc_x * half * Aspect(), ndc_y * half, 1};
}

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
  const float nx = viewport.x * 2 - 1, ny = viewport.y * 2 - 1;
  const Placement& p = GetPlacement();
  const Quaternion rot = p.Rotation();
  // In an orthographic view the origin shifts across the view and the direction stays fixed; in
  // perspective both depend on the point.
  if (orthographic) {
    Vector3 local{nx * orthographicSize * Aspect(), ny * orthographicSize, nearClipPlane};
    return Ray(p.Position() + rot * local, rot * Vector3::Forward());
  }
  Vector3 dir = ViewDirection(nx, ny);
  return Ray(p.Position() + rot * (dir * nearClipPlane), rot * dir);
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
  return ViewportPointToRay({screen.x / static_cast<float>(PixelWidth()), screen.y / static_cast<float>(PixelHeight()), 0});
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  const Placement& p = GetPlacement();
  Vector3 q = p.Rotation().Inverse() * (world - p.Position());
  if (orthographic) {
    return {q.x / (orthographicSize * Aspect()) * 0.5f + 0.5f, q.y / orthographicSize * 0.5f + 0.5f, q.z};
  }
  const float half = std::tan(fieldOfView * 0.5f * kDeg2Rad);
  // A point in the camera's plane has no projection; it is reported at the centre, at distance 0.
  if (std::fabs(q.z) < 1e-12f) return {0.5f, 0.5f, 0};
  // With a field of view of 90 and aspect 1, q = (1, 0, 2) gives nx = 0.5 and a viewport x of
  // 0.75. Behind the camera q.z is negative, which mirrors x and y, so callers must check z before
  // using them.
  const float nx = q.x / (q.z * half * Aspect());
  const float ny = q.y / (q.z * half);
  return {nx * 0.5f + 0.5f, ny * 0.5f + 0.5f, q.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector3 v = WorldToViewportPoint(world);
  return {v.x * static_cast<float>(PixelWidth()), v.y * static_cast<float>(PixelHeight()), v.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  const float nx = screen.x / static_cast<float>(PixelWidth()) * 2 - 1;
  const float ny = screen.y / static_cast<float>(PixelHeight()) * 2 - 1;
  const Placement& p = GetPlacement();
  // Reverses WorldToScreenPoint for the same z, which is depth along the view and not distance
  // from the camera.
  Vector3 local = orthographic ? Vector3{nx * orthographicSize * Aspect(), ny * orthographicSize, screen.z}
                               : ViewDirection(nx, ny) * screen.z;
  return p.Position() + p.Rotation() * local;
}

RenderTexture& Camera::Frame() {
  if (!frame_) frame_ = std::make_unique<RenderTexture>(PixelWidth(), PixelHeight(), Owner().Name() + " frame");
  // Resized in place, so the frame stays the same object when the target or screen changes size.
  if (frame_->Width() != PixelWidth() || frame_->Height() != PixelHeight()) frame_->SetSize(PixelWidth(), PixelHeight());
  return *frame_;
}

void Camera::Render() {
  RenderTexture& frame = Frame();
  frame.MarkDrawn();
  if (All().renderer) All().renderer(*this, frame);
  // The image pass: every active component of the object, in the order added. The list is taken first,
  // since a callback may add or remove components.
  std::vector<Ref<Component>> targets;
  for (const auto& c : Owner().Components())
    if (c->IsActiveAndEnabled()) targets.emplace_back(c.get());
  RenderTexture* destination = target_.get();
  // Looked up again just before the call, because an earlier callback may have destroyed or
  // disabled this component.
  for (auto& ref : targets)
    if (Component* c = ref.Get(); c && c->IsActiveAndEnabled()) EngineCallbacks::ImageRendered(*c, &frame, destination);
}

void Camera::RenderAll() {
  // Taken first: a camera's callbacks may enable or disable cameras.
  std::vector<Ref<Camera>> order(All().enabled.begin(), All().enabled.end());
  // Equal depths keep the order of enabling: depths 1, 0, 1 render as second, first, third.
  std::stable_sort(order.begin(), order.end(), [](const Ref<Camera>& a, const Ref<Camera>& b) {
    return a.Get() && b.Get() && a->depth < b->depth;
  });
  for (auto& ref : order)
    if (Camera* c = ref.Get(); c && c->IsActiveAndEnabled()) c->Render();
}

void Camera::SetSceneRenderer(SceneRenderer renderer) { All().renderer = std::move(renderer); }

}  // namespace engine
