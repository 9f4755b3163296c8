// Line and trail renderers, gradients and particle emission as state.

#include <gtest/gtest.h>

#include "../support/log_capture.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/reflect/register_types.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"

namespace {

using engine::Vector3;

// Colour and alpha have their own keys. At 0.5 the colour is (0.5 - 0.25) / (0.75 - 0.25) = half
// way from red to blue, while alpha is half way along 0 to 1. At 0 and 1 the colour holds its
// nearest key, and a gradient without keys gives opaque white.
TEST(GradientTest, BlendsBetweenKeysAndHoldsOutside) {
  engine::Gradient g;
  g.colorKeys = {{{1, 0, 0, 1}, 0.25f}, {{0, 0, 1, 1}, 0.75f}};
  g.alphaKeys = {{1, 0}, {0, 1}};
  EXPECT_EQ(g.Evaluate(0), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(g.Evaluate(0.5f), (engine::Color{0.5f, 0, 0.5f, 0.5f}));
  EXPECT_EQ(g.Evaluate(1), (engine::Color{0, 0, 1, 0}));
  EXPECT_EQ(engine::Gradient{}.Evaluate(0.3f), (engine::Color{1, 1, 1, 1}));
}

TEST(LineRendererTest, PointsWidthsAndTemplates) {
  engine::RegisterEngineTypes();
  engine::World world;
  testing_support::LogCapture log;
  std::string error;
  auto tmpl = engine::ObjectTemplate::Parse(R"({"name": "Beam", "components": [{"type": "LineRenderer", "fields": {
      "positions": [[0, 0, 0], [0, 0, 10]], "widthMultiplier": 0.5, "useWorldSpace": false,
      "colorGradient": {"colorKeys": [{"color": [1, 0, 0, 1], "time": 0}]}}}]})", &error);
  // Stops here with the parser's message, since the template is dereferenced next.
  ASSERT_TRUE(tmpl) << error;
  auto& beam = tmpl->Instantiate();
  beam.GetPlacement().SetPosition({1, 0, 0});
  auto* line = beam.GetComponent<engine::LineRenderer>();
  ASSERT_TRUE(line);
  EXPECT_EQ(line->PositionCount(), 2);
  // With useWorldSpace off the points are relative to the object: (0, 0, 10) moved by (1, 0, 0).
  EXPECT_EQ(line->WorldPosition(1), (Vector3{1, 0, 10}));
  EXPECT_EQ(line->colorGradient.Evaluate(1).r, 1);

  line->widthMultiplier -= 0.7f;  // a shrink step that overshoots
  // 0.5 - 0.7 leaves the multiplier at -0.2; the drawn width stops at zero.
  EXPECT_FLOAT_EQ(line->DrawnWidth(), 0);
  // Index 5 lies outside a line of two points: the write logs one error, and reading the same
  // index gives the zero vector.
  line->SetPosition(5, {1, 1, 1});
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(line->GetPosition(5), (Vector3{}));
  // Growing the line from two points to three fills the new last one with zeros.
  line->SetPositionCount(3);
  EXPECT_EQ(line->GetPosition(2), (Vector3{}));
}

TEST(TrailRendererTest, RecordsTheRecentPathAndClears) {
  engine::World world;
  auto& missile = world.CreateObject("Missile");
  auto& trail = missile.AddComponent<engine::TrailRenderer>();
  // Half a step off a multiple of 0.1, so rounding in the summed step times cannot decide which
  // points expire. After the last step the point at x = 4 is 0.5 s old and stays, and the one at x
  // = 3 is 0.6 s old and is gone.
  trail.time = 0.55f;
  trail.minVertexDistance = 0.5f;
  for (int i = 0; i < 10; ++i) {
    missile.GetPlacement().SetPosition({static_cast<float>(i), 0, 0});
    world.Step(0.1f);
  }
  // Points of the last 0.55 s only, one per move of at least 0.5.
  ASSERT_EQ(trail.PositionCount(), 6);
  EXPECT_EQ(trail.Points().back().position, (Vector3{9, 0, 0}));
  EXPECT_EQ(trail.Points().front().position, (Vector3{4, 0, 0}));
  // Points still age without movement: x = 4 reaches 0.6 s and drops out.
  world.Step(0.1f);  // no move: no point
  EXPECT_EQ(trail.PositionCount(), 5);

  trail.Clear();
  EXPECT_EQ(trail.PositionCount(), 0);
  trail.SetEnabled(false);
  // A move far beyond minVertexDistance, so only the disabled state keeps a point from being
  // added.
  missile.GetPlacement().SetPosition({20, 0, 0});
  world.Step(0.1f);
  EXPECT_EQ(trail.PositionCount(), 0);
}

TEST(ParticleEmitTest, EmitWithPositionAndRotation) {
  engine::World world;
  auto& fx = world.CreateObject("Fx");
  fx.GetPlacement().SetPosition({1, 2, 3});
  auto& ps = fx.AddComponent<engine::ParticleSystem>();
  ps.playOnAwake = false;
  // The count applies to the same parameters: particles 0 and 1 share this position and rotation,
  // and the plain Emit below adds particle 2.
  ps.Emit(engine::EmitParams{Vector3{5, 5, 5}, Vector3{0, 90, 0}}, 2);
  ps.Emit(1);
  ASSERT_EQ(ps.ParticleCount(), 3);
  EXPECT_EQ(ps.Particles()[0].position, (Vector3{5, 5, 5}));
  EXPECT_EQ(ps.Particles()[1].rotation3D, (Vector3{0, 90, 0}));
  EXPECT_EQ(ps.Particles()[2].position, (Vector3{1, 2, 3}));  // unset: where the system is
}

}  // namespace
