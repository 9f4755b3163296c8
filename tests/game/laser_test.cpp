// The laser: how many pushes a move of the beam's end makes and where, the beam's width pulse and shrink, a
// press while the beam switches off, rays that meet something other than the planet or nothing, and what a
// weapon switch leaves behind (nothing: no sound, no shake, and a beam that starts again).

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/audio_2d_player.h"
#include "audio/audio_play_manager.h"
#include "core/events/event_keys.h"
#include "engine/render/line_renderer.h"
#include "game/app_config_manager.h"
#include "game/laser.h"
#include "game/laser_script.h"
#include "game/mesh_deformer.h"
#include "game/weapon_controls.h"
#include "play_fixture.h"

namespace {

using engine::Touch;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;
using game::Laser;
using game::LaserScript;

// A deformer that remembers its pushes.
class RecordingDeformer : public game::BaseMeshDeformer {
 public:
  struct Push {
    Vector3 point;
    float force;
    Vector3 dir;
    float radius;
  };
  std::vector<Push> pushes;
  void AddDeformingForce(Vector3 point, float force, Vector3 dir, float radius) override {
    pushes.push_back({point, force, dir, radius});
  }
};

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// ---- pushes ----

struct PushCase {
  const char* name;
  float distance;  // between the last and the new hit point; < 0: the first contact of a stroke
  int pushes;
};

class PushCount : public testing_support::PlayFixture, public ::testing::WithParamInterface<PushCase> {};

TEST_P(PushCount, ArcBetweenTheHitsIsPushedEvenly) {
  const PushCase& c = GetParam();
  auto& planet = engine::SceneObject::Create("Planet");
  planet.SetTag("Planet");
  auto& collider = planet.AddComponent<engine::SphereCollider>();
  collider.radius = 20;
  auto& deformer = planet.AddComponent<RecordingDeformer>();
  auto& laser = engine::SceneObject::Create("Laser").AddComponent<Laser>();
  game::WeaponData data;
  data.DepthOfBoom = 3;
  data.RangeOfBoom = 7;
  laser.Loading({}, data);

  const Vector3 last = c.distance < 0 ? Vector3{} : Vector3{0, 0, -20};
  const Vector3 next{c.distance < 0 ? 0 : c.distance, 0, -20};
  engine::RaycastHit hit;
  hit.point = next;
  hit.normal = Vector3{0, 0, -1};
  hit.collider = &collider;
  laser.OnLaserColliderCallBack(last, hit);

  ASSERT_EQ(static_cast<int>(deformer.pushes.size()), c.pushes);
  for (int i = 0; i < c.pushes; ++i) {
    const auto& p = deformer.pushes[static_cast<std::size_t>(i)];
    ExpectNear(p.point, engine::Slerp(last, next, static_cast<float>(i + 1) / static_cast<float>(c.pushes)));
    EXPECT_EQ(p.force, 3);
    EXPECT_EQ(p.radius, 7);
    ExpectNear(p.dir, {0, 0, 1});  // inward, against the hit normal
  }
  if (c.pushes > 0) ExpectNear(deformer.pushes.back().point, next);  // the last push lands on the new hit
}

INSTANTIATE_TEST_SUITE_P(Table, PushCount,
                         ::testing::Values(PushCase{"first_contact", -1, 0}, PushCase{"still", 0, 1},
                                           PushCase{"short", 0.3f, 1}, PushCase{"one_unit", 1.0f, 2},
                                           PushCase{"five_units", 5.0f, 5}, PushCase{"ten_units", 10.0f, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LaserPushCount, CountsWholeSpacingsBetweenOneAndFive) {
  const Vector3 a{0, 0, -20};
  EXPECT_EQ(Laser::PushCount({}, a), 0);
  EXPECT_EQ(Laser::PushCount(a, a + Vector3{0.79f, 0, 0}), 1);
  EXPECT_EQ(Laser::PushCount(a, a + Vector3{1.21f, 0, 0}), 3);
  EXPECT_EQ(Laser::PushCount(a, a + Vector3{1.99f, 0, 0}), 4);
  EXPECT_EQ(Laser::PushCount(a, a + Vector3{1000, 0, 0}), 5);
}

// ---- the beam on its own ----

class BeamTest : public testing_support::PlayFixture {
 protected:
  // A beam object with one line of width 1 on itself, growing 0.5 above it in steps of 0.25, shrinking by
  // 0.375 (steps that binary fractions hold exactly).
  void MakeBeam() {
    auto& obj = engine::SceneObject::Create("Beam");
    line = &obj.AddComponent<engine::LineRenderer>();
    line->widthMultiplier = 1;
    auto script = std::make_unique<LaserScript>();
    script->lineRendererPaths = {""};
    script->growWidth = 0.5f;
    script->growSpeed = 0.25f;
    script->shrinkSpeed = 0.375f;
    script->disableDelay = 0.5f;
    beam = static_cast<LaserScript*>(&obj.AddComponent(std::move(script)));
    Frames(1);  // the start
  }
  // The line's width after each of `n` frames.
  std::vector<float> Widths(int n) {
    std::vector<float> out;
    for (int i = 0; i < n; ++i) {
      Frames(1);
      out.push_back(line->widthMultiplier);
    }
    return out;
  }
  static void ExpectWidths(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4f) << "frame " << i + 1;
  }

  engine::LineRenderer* line = nullptr;
  LaserScript* beam = nullptr;
};

TEST_F(BeamTest, StartHidesTheLinesAndGrowthPulsesAboveTheOwnWidthOnce) {
  MakeBeam();
  EXPECT_EQ(line->widthMultiplier, 0);
  EXPECT_FALSE(line->IsEnabled());
  ASSERT_EQ(beam->lrWidth, std::vector<float>{1});

  beam->EnableLaser();
  beam->EnableLaser();  // a second switch-on starts no second growth
  EXPECT_TRUE(line->IsEnabled());
  EXPECT_EQ(line->widthMultiplier, 0.25f);  // the first step comes at once
  // One step a frame (a frame is longer than the 0.025 s wait): up to 1.5, one wait, then down by half steps
  // until a whole step would pass the own width.
  ExpectWidths(Widths(11), {0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 1.5f, 1.375f, 1.25f, 1.125f, 1.0f, 1.0f});
}

TEST_F(BeamTest, ShrinkStepsUntilNoWidthIsLeftAndTheDelaySwitchesTheBeamOff) {
  MakeBeam();
  beam->EnableLaser();
  Frames(20);
  ASSERT_NEAR(line->widthMultiplier, 1.0f, 1e-4f);
  beam->DisableLaserCaller(beam->disableDelay);
  EXPECT_TRUE(beam->isOver);
  EXPECT_FALSE(beam->isStarting);
  EXPECT_EQ(line->widthMultiplier, 0.625f);
  // 0.25, then one step below zero (drawn as none), and no further.
  ExpectWidths(Widths(3), {0.25f, -0.125f, -0.125f});
  EXPECT_EQ(line->DrawnWidth(), 0);
  EXPECT_TRUE(beam->isEnabled);
  Frames(13);  // 0.5 s in all
  EXPECT_FALSE(beam->isEnabled);
  EXPECT_FALSE(beam->isOver);
  EXPECT_FALSE(line->IsEnabled());
}

TEST_F(BeamTest, DeactivationMidSwitchOffLeavesABeamThatStartsAgain) {
  MakeBeam();
  beam->EnableLaser();
  Frames(3);
  beam->DisableLaserCaller(beam->disableDelay);
  Frames(2);
  beam->Owner().SetActive(false);  // parked in the pool during the delay: its routines stop
  EXPECT_FALSE(beam->isEnabled);
  EXPECT_FALSE(beam->isOver);
  EXPECT_FALSE(line->IsEnabled());
  beam->Owner().SetActive(true);
  beam->EnableLaser();
  EXPECT_TRUE(beam->isEnabled);
  EXPECT_TRUE(line->IsEnabled());
  EXPECT_EQ(line->widthMultiplier, 0.25f);  // grows from nothing again
}

// ---- the beam in play ----

class LaserPlayTest : public testing_support::PlayFixture {
 protected:
  LaserPlayTest() {
    audio::AudioPlayManager::Init();
    BuildRig();
    SelectLaser();
  }
  void SelectLaser() { core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::SelectWeapon, game::WeaponType::Laser); }
  game::WeaponControlLaser& Control() const {
    return static_cast<game::WeaponControlLaser&>(*player->Control(static_cast<int>(game::WeaponType::Laser)));
  }
  engine::SceneObject* BeamObject() const { return Control().WeaponObj(); }
  LaserScript& Beam() const { return *BeamObject()->GetComponent<LaserScript>(); }
  Laser& Weapon() const { return *BeamObject()->GetComponent<Laser>(); }
  engine::LineRenderer& Line(int i) const { return *Beam().lineRenderers.at(static_cast<std::size_t>(i)).Get(); }

  // The pointer follows finger 0, as on the desktop: the beam's switch-off aims by it.
  void Touches(std::vector<Touch> touches) {
    for (const Touch& t : touches)
      if (t.fingerId == 0) engine::Input::MoveMouse(t.position);
    engine::Input::InjectTouches(std::move(touches));
    Frames(1);
  }
  void Press(Vector2 at) { Touches({Touch{0, at, {}, 0, TouchPhase::Began, 1}}); }
  void Move(Vector2 from, Vector2 to) { Touches({Touch{0, to, Vector2{to.x - from.x, to.y - from.y}, 0, TouchPhase::Moved, 1}}); }
  void Lift(Vector2 at) { Touches({Touch{0, at, {}, 0, TouchPhase::Ended, 1}}); }
  // Screen points on the planet, `dx` units to the side of its point facing the camera.
  Vector2 OnPlanet(float dx = 0) const { return ScreenOf(FacingPoint({dx, 0, 0})); }
  static Vector2 Empty() { return {20, 20}; }  // a corner of the screen, past the planet

  audio::AudioAssetPtr LaserMusic() const {
    auto& player2d = audio::AudioPlayManager::a2DPlayer;
    if (!player2d) return nullptr;
    auto it = player2d->bgMusicDic.find(0);
    return it == player2d->bgMusicDic.end() ? nullptr : it->second;
  }
  bool LaserMusicPlaying() const {
    auto music = LaserMusic();
    return music && music->AssetName() == "Laser" && music->PlayState() == audio::AudioPlayState::Playing;
  }
};

TEST_F(LaserPlayTest, SelectingTheLaserPutsThePooledBeamUnderTheCamera) {
  engine::SceneObject* obj = BeamObject();
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->GetPlacement().Parent(), camObject);
  ExpectNear(obj->GetPlacement().LocalPosition(), {0, -4, 0});
  EXPECT_EQ(Beam().endPoint.Get(), camObject);
  Frames(1);
  EXPECT_EQ(Beam().cam.Get(), camera);

  // Selected again: the beam goes back to the pool and the pool hands the same one out.
  SelectLaser();
  EXPECT_EQ(BeamObject(), obj);
  EXPECT_TRUE(obj->ActiveSelf());
  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::SelectWeapon, game::WeaponType::Missile);
  EXPECT_EQ(BeamObject(), nullptr);
  EXPECT_FALSE(obj->ActiveSelf());
  EXPECT_EQ(obj->GetComponent<Laser>()->laserScript.Get(), nullptr);
}

TEST_F(LaserPlayTest, APressOnThePlanetSwitchesOnShakesAndVibratesAndMovesCarve) {
  Frames(1);
  const auto vibrations = platform::Handheld::VibrationCount();
  Press(OnPlanet());
  EXPECT_TRUE(Beam().isEnabled);
  EXPECT_EQ(Weapon().fingerIndex, 0);
  EXPECT_EQ(platform::Handheld::VibrationCount(), vibrations + 1);
  ASSERT_EQ(shaker->ShakeInstances().size(), 1u);
  EXPECT_TRUE(shaker->ShakeInstances()[0]->Sustain());
  ExpectNear(Line(0).GetPosition(1), FacingPoint(), 0.05f);
  ExpectNear(Line(0).GetPosition(0), BeamObject()->GetPlacement().Find("FirePoint")->GetPlacement().Position());

  // A stationary finger pushes nothing; a move pushes along the way and plays the loop.
  auto* deformer = Planet()->GetComponent<game::MeshDeformer>();
  auto moving = [&] {
    float v = 0;
    for (const Vector3& x : deformer->VertexVelocities()) v = std::max(v, x.Magnitude());
    return v;
  };
  Touches({Touch{0, OnPlanet(), {}, 0, TouchPhase::Stationary, 1}});
  EXPECT_EQ(moving(), 0);
  Move(OnPlanet(), OnPlanet(1));
  EXPECT_GT(moving(), 0);
  Move(OnPlanet(1), OnPlanet(2));  // the music comes in after its fade step
  EXPECT_TRUE(LaserMusicPlaying());
  ExpectNear(Line(1).GetPosition(1), FacingPoint({2, 0, 0}), 0.05f);

  // Lifting the finger switches off: the shakes go at once, vibration stops, the music fades out.
  Lift(OnPlanet(2));
  EXPECT_EQ(Weapon().fingerIndex, -1);
  EXPECT_TRUE(shaker->ShakeInstances().empty());
  EXPECT_TRUE(Beam().isOver);
  Frames(16);
  EXPECT_FALSE(Beam().isEnabled);
  EXPECT_FALSE(Line(0).IsEnabled());
  ASSERT_NE(LaserMusic(), nullptr);
  EXPECT_EQ(LaserMusic()->PlayState(), audio::AudioPlayState::Stop);  // faded out over 0.5 s
}

TEST_F(LaserPlayTest, SlidingOffThePlanetReleasesWithOneShortVibration) {
  Press(OnPlanet());
  const auto vibrations = platform::Handheld::VibrationCount();
  Move(OnPlanet(), Empty());
  EXPECT_EQ(Weapon().fingerIndex, -1);
  EXPECT_EQ(platform::Handheld::VibrationCount(), vibrations + 1);
  EXPECT_TRUE(shaker->ShakeInstances().empty());
  EXPECT_TRUE(Beam().isOver);
}

TEST_F(LaserPlayTest, APressOnEmptySpaceDoesNothing) {
  Press(Empty());
  EXPECT_FALSE(Beam().isEnabled);
  EXPECT_EQ(Weapon().fingerIndex, -1);
  EXPECT_TRUE(shaker->ShakeInstances().empty());
  EXPECT_FALSE(Line(0).IsEnabled());
}

TEST_F(LaserPlayTest, ARayMeetingSomethingElseLeavesTheBeamAndPushesNothing) {
  Frames(1);
  Press(OnPlanet());
  const Vector3 end = Line(0).GetPosition(1);
  // A box between the camera and the planet, to the side of the beam's end.
  auto& box = engine::SceneObject::Create("Box");
  box.GetPlacement().SetPosition(FacingPoint({6, 0, 0}) + Vector3{0, 0, -10});
  box.AddComponent<engine::BoxCollider>().size = {4, 4, 4};
  int raised = 0;
  Beam().OnCollider.Add([&](Vector3, const engine::RaycastHit&) { ++raised; });
  const Vector2 onBox = ScreenOf(box.GetPlacement().Position());
  Move(OnPlanet(), onBox);
  EXPECT_EQ(raised, 0);
  ExpectNear(Line(0).GetPosition(1), end);
  EXPECT_TRUE(Beam().isEnabled);  // a hit is a hit: the beam stays on
  // No hit at all: the end goes to the beam's full length along the ray and the last hit is forgotten.
  Beam().UpdateTouchLaser(Touch{0, Empty(), {}, 0, TouchPhase::Moved, 1});
  const engine::Ray ray = camera->ScreenPointToRay({Empty().x, Empty().y, 0});
  ExpectNear(Line(0).GetPosition(1), ray.GetPoint(Beam().maximumLenght), 0.01f);
  EXPECT_EQ(Beam().mLastHitPoint, Vector3{});
  std::vector<Vector3> lasts;
  Beam().OnCollider.Add([&](Vector3 last, const engine::RaycastHit&) { lasts.push_back(last); });
  Move(onBox, OnPlanet(1));
  ASSERT_EQ(lasts.size(), 1u);
  EXPECT_EQ(lasts[0], Vector3{});  // the next planet hit starts a new stroke
}

TEST_F(LaserPlayTest, APressDuringTheDisableDelayAimsButDoesNotRestart) {
  Frames(1);
  Press(OnPlanet());
  Frames(20);
  Lift(OnPlanet());
  const float shrinking = Line(0).widthMultiplier;
  Press(OnPlanet(3));
  EXPECT_TRUE(Beam().isOver);
  EXPECT_LE(Line(0).widthMultiplier, shrinking);  // still shrinking: no new growth
  ExpectNear(Line(0).GetPosition(1), FacingPoint({3, 0, 0}), 0.05f);
  Frames(16);
  EXPECT_FALSE(Beam().isEnabled);  // off at the end of the delay, finger still down
  Lift(OnPlanet(3));
  // And a later press starts it as new.
  Press(OnPlanet());
  EXPECT_TRUE(Beam().isEnabled);
  EXPECT_TRUE(Beam().isStarting);
  EXPECT_TRUE(Line(0).IsEnabled());
  EXPECT_GT(Line(0).widthMultiplier, 0);
}

TEST_F(LaserPlayTest, AWeaponSwitchWhileHeldReleasesAndTheBeamStartsAgainLater) {
  Frames(1);
  Press(OnPlanet());
  Move(OnPlanet(), OnPlanet(1));
  Move(OnPlanet(1), OnPlanet(2));
  ASSERT_TRUE(LaserMusicPlaying());
  ASSERT_FALSE(shaker->ShakeInstances().empty());
  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::SelectWeapon, game::WeaponType::FallingStone);
  EXPECT_TRUE(shaker->ShakeInstances().empty());
  Frames(2);  // well inside the disable delay

  SelectLaser();
  Frames(1);
  Press(OnPlanet());
  EXPECT_TRUE(Beam().isEnabled);
  EXPECT_TRUE(Beam().isStarting);
  EXPECT_GT(Line(0).widthMultiplier, 0);
  EXPECT_EQ(shaker->ShakeInstances().size(), 1u);
  Frames(16);
  ASSERT_NE(LaserMusic(), nullptr);
  EXPECT_EQ(LaserMusic()->PlayState(), audio::AudioPlayState::Stop);  // the switch stopped the loop
}

TEST_F(LaserPlayTest, ADragCarvesAGrooveAlongItsWay) {
  Frames(1);
  const auto& original = Planet()->GetComponent<game::MeshDeformer>()->OriginalVertices();
  Press(OnPlanet(-6));
  for (int i = 1; i <= 24; ++i) Move(OnPlanet(-6 + (i - 1) * 0.5f), OnPlanet(-6 + i * 0.5f));
  Lift(OnPlanet(6));
  Frames(30);
  const auto& displaced = Planet()->GetComponent<game::MeshDeformer>()->DisplacedVertices();
  const Vector3 from = FacingPoint({-6, 0, 0}), to = FacingPoint({6, 0, 0});
  float along = 0, away = 0;
  for (std::size_t i = 0; i < original.size(); ++i) {
    const float moved = (displaced[i] - original[i]).Magnitude();
    // Distance from the path (a straight line is close enough to the arc over 12 units of a radius-20 sphere).
    const Vector3 d = to - from;
    const float t = std::clamp(engine::Dot(original[i] - from, d) / d.SqrMagnitude(), 0.0f, 1.0f);
    const float off = (original[i] - (from + d * t)).Magnitude();
    if (off < 1.0f && t > 0.05f && t < 0.95f) along = std::max(along, moved);
    if (off > 5.0f) away = std::max(away, moved);
  }
  EXPECT_GT(along, 0.2f);
  EXPECT_EQ(away, 0);
}

}  // namespace
