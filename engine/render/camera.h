#pragma once
// Camera: a view of the scene from its object's placement, looking along the object's +z with +y up.
//
// The view is a perspective with a vertical field of view (or an orthographic box of half-height
// `orthographicSize`) between the near and far planes. Its image is `PixelWidth` x `PixelHeight` pixels: the
// render target's size when it has one, else the screen's; the aspect is width over height unless set.
// Screen points have their origin at the bottom-left, in pixels, with z the distance along the view direction.
//
// Every frame, in the world's render step, each enabled camera (lowest `depth` first) renders: headless, its
// frame texture only counts the draw (the desktop installs a scene renderer that draws into it); then every
// active component of the camera's object gets the after-render image callback with the frame as the source
// and the render target (null: the screen) as the destination, in the order the components were added.
//
// The main camera is the first enabled camera whose object is tagged "MainCamera".

#include <boost/describe/class.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/scene/component.h"
#include "engine/math/math.h"
#include "engine/math/ray.h"
#include "engine/render/render_texture.h"

namespace engine {

class World;

class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height in world units
  float depth = 0;             // render order: lower first
  std::int32_t cullingMask = -1;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};

  static Camera* Main();
  // Enabled cameras, in the order they were enabled.
  static const std::vector<Camera*>& AllCameras();

  const std::shared_ptr<RenderTexture>& TargetTexture() const { return target_; }
  void SetTargetTexture(std::shared_ptr<RenderTexture> target) { target_ = std::move(target); }

  int PixelWidth() const;
  int PixelHeight() const;
  float Aspect() const;
  void SetAspect(float aspect) { aspect_ = aspect > 0 ? std::optional<float>(aspect) : std::nullopt; }
  void ResetAspect() { aspect_.reset(); }

  // The ray from the near plane through a screen point (z ignored).
  Ray ScreenPointToRay(Vector3 screen) const;
  // Pixels and the distance in front of the camera (negative behind it).
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // The world point at screen (x, y) and distance z in front of the camera.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;  // 0..1 across the view
  Ray ViewportPointToRay(Vector3 viewport) const;

  // The camera's own frame (the source of the image pass), sized to the view.
  RenderTexture& Frame();

  // The render step: every enabled camera, as described above. The world runs it from its render hooks once
  // a camera has been enabled in it.
  static void RenderAll();
  // The desktop's scene drawing into a camera's frame; unset headless.
  using SceneRenderer = std::function<void(Camera&, RenderTexture& frame)>;
  static void SetSceneRenderer(SceneRenderer renderer);

  BOOST_DESCRIBE_CLASS(Camera, (Component),
                       (fieldOfView, nearClipPlane, farClipPlane, orthographic, orthographicSize, depth,
                        cullingMask, backgroundColor),
                       (), ())

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void Render();
  // Local view-space direction of a point of the view (-1..1 on both axes) at distance 1.
  Vector3 ViewDirection(float ndc_x, float ndc_y) const;

  std::shared_ptr<RenderTexture> target_;
  std::unique_ptr<RenderTexture> frame_;
  std::optional<float> aspect_;
};

}  // namespace engine
