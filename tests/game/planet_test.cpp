// The planet's dents through its components: pushes on a planet made from its template, resets (the developer
// key, the bus, parked planets), long frames and deformers that are gone.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "core/events/event_keys.h"
#include "engine/assets/assets.h"
#include "engine/render/mesh.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/app_config_manager.h"
#include "game/mesh_deformer.h"
#include "game/planet.h"
#include "play_fixture.h"

namespace {

using engine::Vector3;
using game::MeshDeformer;

class PlanetTest : public testing_support::PlayFixture {
 protected:
  MeshDeformer& Deformer() { return *Planet()->GetComponent<MeshDeformer>(); }
  static float MaxOffset(const MeshDeformer& d) {
    float m = 0;
    for (std::size_t i = 0; i < d.OriginalVertices().size(); ++i)
      m = std::max(m, (d.DisplacedVertices()[i] - d.OriginalVertices()[i]).Magnitude());
    return m;
  }
};

TEST_F(PlanetTest, APushAtOneVertexMovesThatVertexAndUploadsIt) {
  BuildRig();
  MeshDeformer& d = Deformer();
  ASSERT_GT(d.OriginalVertices().size(), 2000u);
  ASSERT_EQ(d.DisplacedVertices().size(), d.OriginalVertices().size());
  const Vector3 at = d.OriginalVertices()[0];
  const Vector3 dir = -at.Normalized();
  d.AddDeformingForce(at, 6, dir, 0.01f);  // reach 0.1: one vertex
  Frames(1);

  const auto mesh = d.DeformingMesh();
  ASSERT_TRUE(mesh);
  EXPECT_LT(mesh->Vertices()[0].Magnitude(), at.Magnitude());  // dented inwards, and uploaded
  for (std::size_t i = 1; i < d.OriginalVertices().size(); ++i)
    ASSERT_EQ(d.DisplacedVertices()[i], d.OriginalVertices()[i]) << i;
}

TEST_F(PlanetTest, APlanetAtRestIsNotUploadedAgain) {
  BuildRig();
  MeshDeformer& d = Deformer();
  const auto mesh = d.DeformingMesh();
  ASSERT_TRUE(mesh);
  const auto version = mesh->VertexVersion();
  Frames(3);
  EXPECT_EQ(mesh->VertexVersion(), version);
  d.AddDeformingForce(d.OriginalVertices()[0], 6, {0, 0, 1}, 4);
  Frames(1);
  EXPECT_GT(mesh->VertexVersion(), version);
}

// A planet at rest is not stepped vertex by vertex: a push of one vertex must still reach the next step.
TEST_F(PlanetTest, APushOfOneVertexMovesAPlanetAtRest) {
  BuildRig();
  MeshDeformer& d = Deformer();
  Frames(3);
  const Vector3 at = d.OriginalVertices()[1000];
  d.AddForceToVertex(1000, at, 6, -at.Normalized(), 4);
  Frames(1);
  EXPECT_LT(d.DisplacedVertices()[1000].Magnitude(), at.Magnitude());
  EXPECT_LT(d.DeformingMesh()->Vertices()[1000].Magnitude(), at.Magnitude());
}

TEST_F(PlanetTest, ResetRestoresPositionsButKeepsVelocities) {
  BuildRig();
  MeshDeformer& d = Deformer();
  const Vector3 at = d.OriginalVertices()[0];
  d.AddDeformingForce(at, 6, -at.Normalized(), 4);
  Frames(2);
  ASSERT_GT(MaxOffset(d), 0);

  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::ResetMesh);
  EXPECT_EQ(MaxOffset(d), 0);
  EXPECT_GT(d.VertexVelocities()[0].Magnitude(), 0);  // residual velocity...
  Frames(1);
  EXPECT_GT(MaxOffset(d), 0);  // ...moves the vertex on from its restored place
}

TEST_F(PlanetTest, DeveloperKeyResetsOutsidePlay) {
  BuildRig("MenuStatus");
  MeshDeformer& d = Deformer();
  d.AddDeformingForce(d.OriginalVertices()[0], 6, {0, 0, 1}, 4);
  Frames(3);
  engine::Input::PressKey(engine::Key::R);
  engine::Input::ReleaseKey(engine::Key::R);
  Frames(1);
  // Reset first in the frame, then one damped step of the residual velocity.
  EXPECT_LT(MaxOffset(d), 0.2f);
}

TEST_F(PlanetTest, ALongFrameDoesNotBlowTheMeshUp) {
  BuildRig();
  MeshDeformer& d = Deformer();
  const Vector3 at = d.OriginalVertices()[0];
  d.AddDeformingForce(at, 6, -at.Normalized(), 8);
  Frames(1);
  const float before = MaxOffset(d);
  world->Step(2.0f);  // a hitch: damping * dt = 40
  for (int i = 0; i < 30; ++i) world->Step(1.0f / 30);
  EXPECT_TRUE(std::isfinite(MaxOffset(d)));
  EXPECT_LE(MaxOffset(d), before + 1e-4f);  // stopped where it was, never thrown outwards
}

TEST_F(PlanetTest, ParkedPlanetKeepsItsDentsAndStillHearsResets) {
  BuildRig();
  engine::SceneObject* earth = Planet();
  MeshDeformer& d = Deformer();
  d.AddDeformingForce(d.OriginalVertices()[0], 6, {0, 0, 1}, 4);
  Frames(2);
  const float dent = MaxOffset(d);
  ASSERT_GT(dent, 0);

  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::StartJump);
  EXPECT_FALSE(earth->ActiveSelf());  // parked in the pool
  game::AppConfigManager::CurSelectPlanetType = game::PlanetType::JinXing;
  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::ArriveTargetPlanet);
  ASSERT_NE(Planet(), earth);
  EXPECT_TRUE(Planet()->CompareTag("Planet"));
  EXPECT_EQ(Planet()->GetPlacement().Position(), Vector3{});
  Frames(5);
  EXPECT_FLOAT_EQ(MaxOffset(d), dent);  // a parked planet does not move on

  // Back to the earth: the same object with the same dents, and the marker follows it.
  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::StartJump);
  game::AppConfigManager::CurSelectPlanetType = game::PlanetType::Earth;
  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::ArriveTargetPlanet);
  EXPECT_EQ(Planet(), earth);
  EXPECT_FLOAT_EQ(MaxOffset(d), dent);
  EXPECT_EQ(camObject->GetComponent<game::DrawOn3D>()->PlanetMR(), earth->GetComponent<engine::MeshRenderer>());

  // A reset while the other planet is parked reaches it too.
  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::StartJump);
  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::ResetMesh);
  EXPECT_EQ(MaxOffset(d), 0);
}

TEST_F(PlanetTest, DestroyedDeformersAreNeverCalledAgain) {
  BuildRig();
  res::SceneObjectManager::DestroySceneObject(Planet());
  Frames(1);
  // Under AddressSanitizer a handler left behind would read freed memory here.
  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::ResetMesh);
  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::RefreshMesh);
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(PlanetTest, PushWithoutAMeshIsLogged) {
  auto& object = engine::SceneObject::Create("Bare");
  auto& d = object.AddComponent<MeshDeformer>();
  d.AddDeformingForce({}, 1, {0, 0, 1}, 1);
  ASSERT_FALSE(log.Infos().empty());
  EXPECT_EQ(log.Infos().back(), "DeformingMesh为空");
  Frames(1);  // and the frame step skips it
}

TEST_F(PlanetTest, APressMarksThePlanetsOwnMaterialWhereItHit) {
  BuildRig("MenuStatus");  // the marker follows any press, in any status
  auto* renderer = Planet()->GetComponent<engine::MeshRenderer>();
  ASSERT_EQ(camObject->GetComponent<game::DrawOn3D>()->PlanetMR(), renderer);
  const Vector3 aim = FacingPoint({2, -3, 0});
  const engine::Vector2 screen = ScreenOf(aim);
  engine::Input::MoveMouse(screen);
  engine::Input::PressMouse(engine::MouseButton::Left);
  Frames(1);
  engine::Input::ReleaseMouse(engine::MouseButton::Left);
  Frames(1);
  const engine::Vector4 marker = renderer->GetMaterial()->GetVector("_CircleCenterPoint");
  EXPECT_NEAR(marker.x, aim.x, 0.05f);
  EXPECT_NEAR(marker.y, aim.y, 0.05f);
  EXPECT_NEAR(marker.z, aim.z, 0.05f);
  EXPECT_EQ(marker.w, 0);
}

TEST_F(PlanetTest, OnlyProjectileTagsCount) {
  BuildRig();
  auto& other = engine::SceneObject::Create("Rock");
  other.SetTag("Untagged");
  Planet()->GetComponent<game::Planet>()->OnImpact(other, FacingPoint());
  Frames(70);
  EXPECT_EQ(MaxOffset(Deformer()), 0);
  EXPECT_TRUE(other.ActiveSelf());
}

}  // namespace

namespace {

// Every planet is drawn with a surface texture of its own through its material's main texture, white-tinted
// so the picture shows as painted; no two planets share one.
TEST_F(PlanetTest, EachPlanetsMaterialCarriesItsOwnSurfaceTexture) {
  std::set<std::shared_ptr<engine::Asset>> surfaces;  // held, so no two can share an address
  for (const char* name : {"Earth", "JinXing", "MuXing", "ShuiXing", "HuoXing", "TuXing", "TianWangXing", "HaiWangXing"}) {
    SCOPED_TRACE(name);
    auto material = engine::Resources::Load<engine::Material>(std::string("Materials/Play/MatPlanet") + name);
    ASSERT_NE(material, nullptr);
    const auto texture = std::dynamic_pointer_cast<engine::Texture2D>(material->MainTexture());
    ASSERT_NE(texture, nullptr) << "no _MainTex";
    EXPECT_EQ(texture->Width(), 2 * texture->Height());  // wrapped around the ball: longitude by latitude
    EXPECT_GE(texture->Width(), 512);
    const engine::Color tint = material->MainColor();
    EXPECT_FLOAT_EQ(tint.r * tint.g * tint.b, 1);
    surfaces.insert(texture);
  }
  EXPECT_EQ(surfaces.size(), 8u);
}

// A frame of strikes over the deformer's mesh gives the same vertices and normals as uploading the whole
// displaced array and recomputing every normal (the deformer moves only the struck region), also after a
// vertex was changed outside the step and after a reset.
TEST_F(PlanetTest, StruckFramesUploadWhatTheWholeRecomputeWouldGive) {
  BuildRig();
  MeshDeformer& d = Deformer();
  const auto mesh = d.DeformingMesh();
  ASSERT_TRUE(mesh);
  auto expectWhole = [&](const char* when) {
    auto reference = mesh->Clone();
    reference->SetVertices(d.DisplacedVertices());
    reference->RecalculateNormals();
    ASSERT_EQ(mesh->VertexCount(), reference->VertexCount());
    for (int i = 0; i < mesh->VertexCount(); ++i) {
      const auto k = static_cast<std::size_t>(i);
      ASSERT_TRUE(mesh->Vertices()[k] == reference->Vertices()[k]) << when << " vertex " << i;
      ASSERT_TRUE(mesh->Normals()[k] == reference->Normals()[k]) << when << " normal " << i;
    }
    EXPECT_EQ(mesh->GetBounds(), reference->GetBounds()) << when;
  };
  for (int f = 0; f < 12; ++f) {
    const Vector3 at = d.OriginalVertices()[static_cast<std::size_t>(f * 97 % d.OriginalVertices().size())];
    d.AddDeformingForce(at, 8, -at.Normalized(), 10);
    Frames(1);
    expectWhole("strike");
  }
  d.UpdateVertex(5);  // moved outside the step: the next upload is whole
  d.AddDeformingForce(d.OriginalVertices()[600], 8, {0, 0, 1}, 10);
  Frames(1);
  expectWhole("after UpdateVertex");
  d.ResetMesh();
  d.AddDeformingForce(d.OriginalVertices()[900], 8, {0, 0, 1}, 10);
  Frames(2);
  expectWhole("after reset");
}

}  // namespace
