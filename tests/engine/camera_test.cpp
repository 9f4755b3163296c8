// Cameras: the projection both ways, the main camera by tag, render targets and the after-render image pass.

#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/base/application.h"
#include "engine/render/material.h"
#include "engine/scene/world.h"

namespace {

using engine::Camera;
using engine::Vector3;

class CameraTest : public ::testing::Test {
 protected:
  CameraTest() { engine::Screen::SetSize(800, 600); }
  ~CameraTest() override { engine::Application::ResetForTests(); }

  Camera& MakeCamera(const char* name, const char* tag = "Untagged") {
    auto& o = world.CreateObject(name);
    o.SetTag(tag);
    return o.AddComponent<Camera>();
  }
  engine::World world;
};

void ExpectNear(Vector3 a, Vector3 b, float eps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(CameraTest, ScreenPointToRayAndWorldToScreenPointAgree) {
  Camera& cam = MakeCamera("Cam");
  cam.GetPlacement().SetPosition({0, 0, -70});  // the play position: the planet at the origin straight ahead
  EXPECT_FLOAT_EQ(cam.Aspect(), 800.0f / 600.0f);

  // The centre of the screen looks straight at the origin.
  Vector3 centre = cam.WorldToScreenPoint({0, 0, 0});
  ExpectNear(centre, {400, 300, 70}, 1e-3f);
  engine::Ray ray = cam.ScreenPointToRay({400, 300, 0});
  ExpectNear(ray.direction, {0, 0, 1}, 1e-6f);
  EXPECT_NEAR(ray.origin.z, -70 + cam.nearClipPlane, 1e-4f);

  // Up on screen is +y and right is +x (left-handed, y up, origin bottom-left).
  EXPECT_GT(cam.WorldToScreenPoint({0, 5, 0}).y, 300);
  EXPECT_GT(cam.WorldToScreenPoint({5, 0, 0}).x, 400);
  // The top edge of the view is half the field of view above the axis.
  EXPECT_NEAR(cam.WorldToScreenPoint({0, 70 * std::tan(30 * engine::kDeg2Rad), 0}).y, 600, 1e-2f);

  // A turned camera, both ways round: world -> screen -> ray passes through the world point.
  for (engine::Quaternion rot : {engine::Quaternion::Euler(10, 30, 0), engine::Quaternion::Euler(-20, 200, 15)}) {
    cam.GetPlacement().SetRotation(rot);
    const Vector3 target = cam.GetPlacement().Position() + rot * Vector3{3, -2, 40};
    Vector3 s = cam.WorldToScreenPoint(target);
    engine::Ray r = cam.ScreenPointToRay(s);
    Vector3 closest = r.GetPoint(engine::Dot(target - r.origin, r.direction));
    ExpectNear(closest, target, 1e-3f);
    ExpectNear(cam.ScreenToWorldPoint(s), target, 1e-3f);
  }
}

TEST_F(CameraTest, OrthographicRaysAreParallel) {
  Camera& cam = MakeCamera("Ortho");
  cam.orthographic = true;
  cam.orthographicSize = 10;
  engine::Ray a = cam.ScreenPointToRay({0, 0, 0});
  engine::Ray b = cam.ScreenPointToRay({800, 600, 0});
  ExpectNear(a.direction, b.direction, 1e-6f);
  ExpectNear(b.origin - a.origin, {2 * 10 * 800.0f / 600.0f, 20, 0}, 1e-3f);
}

TEST_F(CameraTest, MainCameraIsTheFirstEnabledOneTaggedMainCamera) {
  MakeCamera("Other");
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera& first = MakeCamera("First", "MainCamera");
  Camera& second = MakeCamera("Second", "MainCamera");
  EXPECT_EQ(Camera::Main(), &first);
  first.Owner().SetActive(false);
  EXPECT_EQ(Camera::Main(), &second);
  world.Destroy(second.Owner());
  world.Step(1.0f / 30);
  EXPECT_EQ(Camera::Main(), nullptr);
}

// Copies the frame to the destination through a swirl material, as an image effect does.
class Swirl : public engine::Component {
 public:
  std::shared_ptr<engine::Material> material = std::make_shared<engine::Material>("Swirl");
  std::vector<std::pair<engine::RenderTexture*, engine::RenderTexture*>> calls;

 protected:
  void OnImageRendered(engine::RenderTexture* src, engine::RenderTexture* dst) override {
    calls.emplace_back(src, dst);
    engine::Graphics::Blit(src, dst, material.get());
  }
};

TEST_F(CameraTest, TheImagePassBlitsThroughTheMaterialEveryFrame) {
  engine::Graphics::ClearScreenBlits();
  Camera& cam = MakeCamera("Cam", "MainCamera");
  auto& swirl = cam.Owner().AddComponent<Swirl>();
  for (int v = 1; v <= 3; ++v) {
    swirl.material->SetFloat("_RotScale", static_cast<float>(v));
    world.Step(1.0f / 30);
  }
  ASSERT_EQ(swirl.calls.size(), 3u);
  EXPECT_EQ(swirl.calls[0].first, &cam.Frame());
  EXPECT_EQ(swirl.calls[0].second, nullptr);  // no target: the screen
  const auto& screen = engine::Graphics::ScreenBlits();
  ASSERT_EQ(screen.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(screen[i].floats.at("_RotScale"), static_cast<float>(i + 1));
  EXPECT_EQ(screen[2].material, "Swirl");

  // With a render target the pass writes there, and the view takes the target's size.
  auto target = std::make_shared<engine::RenderTexture>(320, 200, "Target");
  cam.SetTargetTexture(target);
  EXPECT_EQ(cam.PixelWidth(), 320);
  world.Step(1.0f / 30);
  EXPECT_EQ(swirl.calls.back().second, target.get());
  ASSERT_EQ(target->Blits().size(), 1u);
  EXPECT_EQ(target->DrawCount(), 1u);
  EXPECT_EQ(cam.Frame().Width(), 320);

  // A disabled effect gets no call.
  swirl.SetEnabled(false);
  world.Step(1.0f / 30);
  EXPECT_EQ(swirl.calls.size(), 4u);
  engine::Graphics::ClearScreenBlits();
}

}  // namespace
