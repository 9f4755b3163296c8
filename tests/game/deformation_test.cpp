// The deformation arithmetic over bare arrays: pushes, damping, long frames.

#include <gtest/gtest.h>

#include <vector>

#include "game/vertex_deformation.h"

namespace {

using engine::Vector3;

TEST(VertexDeformation, PushReachesOnlyWithinTheSquareRootOfTheRadius) {
  // Vertices on the x axis at distances 0, 1, 2 (d2 = 4 == radius), 2.01 and 10 from the point.
  std::vector<Vector3> x{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2.01f, 0, 0}, {10, 0, 0}};
  std::vector<Vector3> v(x.size());
  const Vector3 dir{0, 0, 1};
  game::PushVertices(x, v, {0, 0, 0}, 6, dir, 4);

  EXPECT_FLOAT_EQ(v[0].z, 4 * 6 * 0.1f);        // full gain at the point
  EXPECT_FLOAT_EQ(v[1].z, (4 - 1) * 6 * 0.1f);  // (radius - d2) * force * 0.1
  EXPECT_EQ(v[2], Vector3{});                   // exactly at the reach: pushed with zero gain
  EXPECT_EQ(v[3], Vector3{});                   // just beyond: untouched
  EXPECT_EQ(v[4], Vector3{});
  EXPECT_EQ(x[0], Vector3{});                   // a push moves nothing by itself
}

TEST(VertexDeformation, PushesAddUp) {
  std::vector<Vector3> x{{0, 0, 0}};
  std::vector<Vector3> v(1);
  game::PushVertices(x, v, {0, 0, 0}, 1, {1, 0, 0}, 10);
  game::PushVertices(x, v, {0, 0, 0}, 1, {0, 1, 0}, 10);
  EXPECT_FLOAT_EQ(v[0].x, 1);
  EXPECT_FLOAT_EQ(v[0].y, 1);
}

struct DampingCase {
  const char* name;
  float damping;
  float dt;
  float velocity_after;  // of a unit velocity, after one step
  float moved;           // distance moved in that step
};

class DampingStep : public ::testing::TestWithParam<DampingCase> {};

TEST_P(DampingStep, OneStep) {
  const DampingCase& c = GetParam();
  std::vector<Vector3> x{{0, 0, 0}};
  std::vector<Vector3> v{{1, 0, 0}};
  game::IntegrateVertices(x, v, c.damping, c.dt);
  EXPECT_NEAR(v[0].x, c.velocity_after, 1e-6f);
  EXPECT_NEAR(x[0].x, c.moved, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DampingStep,
    ::testing::Values(DampingCase{"none", 0, 0.1f, 1, 0.1f},                    // drifts on for ever
                      DampingCase{"some", 2, 0.1f, 0.8f, 0.08f},                // the damped velocity moves it
                      DampingCase{"exactly_one", 5, 0.2f, 0, 0},                // stops without moving
                      DampingCase{"long_frame", 5, 1.0f, 0, 0},                 // a hitch: stops, never reverses
                      DampingCase{"very_long_frame", 100, 3.0f, 0, 0}),          // and never amplifies
    [](const auto& info) { return std::string(info.param.name); });

TEST(VertexDeformation, ALongFrameDoesNotBlowTheMeshUp) {
  std::vector<Vector3> x{{1, 0, 0}};
  std::vector<Vector3> v{{0, 5, 0}};
  game::IntegrateVertices(x, v, 4, 1.0f);  // 4 * 1 > 2: an unguarded factor of -3 would triple v
  for (int i = 0; i < 100; ++i) game::IntegrateVertices(x, v, 4, 1.0f / 30);
  EXPECT_EQ(v[0], Vector3{});
  EXPECT_EQ(x[0], (Vector3{1, 0, 0}));
  EXPECT_FLOAT_EQ(game::DampingFactor(4, 1.0f), 0);
  EXPECT_FLOAT_EQ(game::DampingFactor(3, 0.1f), 0.7f);
}

TEST(VertexDeformation, IntegrationTellsWhetherAnythingMoved) {
  std::vector<Vector3> x{{1, 0, 0}, {0, 1, 0}};
  std::vector<Vector3> v(2);
  EXPECT_FALSE(game::IntegrateVertices(x, v, 1, 1.0f / 30));
  v[1] = {0, 0, 1};
  EXPECT_TRUE(game::IntegrateVertices(x, v, 1, 1.0f / 30));
  EXPECT_FALSE(game::IntegrateVertices(x, v, 30, 1.0f / 30));  // stopped by damping: no move in that frame
}

TEST(VertexDeformation, RemapValue) {
  EXPECT_FLOAT_EQ(game::RemapValue(10, 0, 1, 0, 5), 0.5f);
  EXPECT_FLOAT_EQ(game::RemapValue(2, 1, 30, 10, 1.5f), 20);
}

}  // namespace
