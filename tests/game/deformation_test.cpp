// The deformation arithmetic over bare arrays: pushes, damping, long frames.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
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

namespace {

// A random cloud of `n` vertices in a 10-unit cube, from a fixed seed.
std::vector<Vector3> Cloud(std::size_t n) {
  std::vector<Vector3> x(n);
  std::uint32_t s = 12345;
  auto next = [&s] { return static_cast<float>((s = s * 1664525u + 1013904223u) >> 8) / 16777216.0f * 10 - 5; };
  for (auto& p : x) p = {next(), next(), next()};
  return x;
}

}  // namespace

// The boxes only skip what a push cannot reach: velocities bit-equal to the plain push, at the reach itself too.
TEST(VertexBlocks, CulledPushEqualsThePlainPushAtTheReachBoundary) {
  std::vector<Vector3> x = Cloud(1000);
  // A vertex exactly at the reach of the first push (d2 == radius: pushed with zero gain) and one just past it.
  x[997] = {2, 0, 0};
  x[998] = {2.0001f, 0, 0};
  x[999] = {std::nanf(""), 0, 0};  // not a number: the plain push reaches it, so must the culled one
  game::VertexBlocks blocks;
  blocks.Rebuild(x);
  struct Push { Vector3 point; float radius; };
  const Push pushes[] = {{{0, 0, 0}, 4}, {{4.9f, 4.9f, 4.9f}, 0.5f}, {{-7, 0, 0}, 4}, {{1, -2, 3}, 0}, {{0, 0, 0}, 1e6f}};
  for (const Push& p : pushes) {
    std::vector<Vector3> plain(x.size()), culled(x.size());
    game::PushVertices(x, plain, p.point, 6, {0, 0, 1}, p.radius);
    game::PushVertices(x, culled, p.point, 6, {0, 0, 1}, p.radius, blocks);
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (std::isnan(plain[i].z)) {
        EXPECT_TRUE(std::isnan(culled[i].z)) << i;
        continue;
      }
      ASSERT_TRUE(plain[i] == culled[i]) << "vertex " << i << " radius " << p.radius;
    }
  }
}

TEST(VertexBlocks, GrownBoxesFollowMovedVerticesAndAStaleCountFallsBack) {
  std::vector<Vector3> x = Cloud(100);
  game::VertexBlocks blocks;
  blocks.Rebuild(x);
  // A vertex moved far out of its run's box: once grown, a push there still reaches it.
  x[40] = {50, 50, 50};
  blocks.Grow(40, x[40]);
  std::vector<Vector3> v(x.size());
  game::PushVertices(x, v, {50, 50, 50}, 1, {1, 0, 0}, 1, blocks);
  EXPECT_GT(v[40].x, 0);
  // Boxes made for another count are not trusted: the plain push runs.
  x.push_back({80, 80, 80});
  v.assign(x.size(), Vector3{});
  game::PushVertices(x, v, {80, 80, 80}, 1, {1, 0, 0}, 1, blocks);
  EXPECT_GT(v.back().x, 0);
}

TEST(VertexDeformation, IntegrationListsExactlyTheMovedVertices) {
  std::vector<Vector3> x(5), v{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1e-30f}, {0, 2, 0}};
  std::vector<std::int32_t> moved{7, 7};  // emptied first
  EXPECT_TRUE(game::IntegrateVertices(x, v, 0, 1.0f / 30, moved));
  EXPECT_EQ(moved, (std::vector<std::int32_t>{1, 3, 4}));
  std::vector<Vector3> still(3), none(3);
  EXPECT_FALSE(game::IntegrateVertices(still, none, 0, 1.0f / 30, moved));
  EXPECT_TRUE(moved.empty());

  // A step below the position's precision: a step was taken (the mesh is uploaded), but nothing is listed.
  std::vector<Vector3> far{{20, 0, 0}}, slow{{1e-7f, 0, 0}};
  EXPECT_TRUE(game::IntegrateVertices(far, slow, 0, 1.0f / 30, moved));
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(far[0].x, 20.0f);
}

TEST(VertexDeformation, VelocitiesDecayingBelowTheNormalFloatsBecomeZero) {
  std::vector<Vector3> x(1), v{{1, -1, 0.5f}};
  int frames = 0;
  while (v[0] != Vector3{} && frames < 1000) {
    game::IntegrateVertices(x, v, 20, 1.0f / 30);
    ++frames;
    for (float c : {v[0].x, v[0].y, v[0].z})
      ASSERT_TRUE(c == 0 || std::fabs(c) / 30 >= std::numeric_limits<float>::min()) << c;  // steps stay normal
  }
  EXPECT_LT(frames, 100);  // a third a frame: about 77 frames from 1 until the step is below the normal floats
  EXPECT_FALSE(game::IntegrateVertices(x, v, 20, 1.0f / 30));  // and then the planet is at rest
}

namespace {

bool SameBits(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Vector3)) == 0;
}

struct SleepCase {
  const char* name;
  float damping;  // from frame 250 on, when every run has come to rest (20 and 1/30 s before)
  float dt;
  bool nan_vertex;  // a vertex far from every push is not a number
  bool stale;       // the boxes were made for another vertex count
};

class SleepingRuns : public ::testing::TestWithParam<SleepCase> {};

// The step that skips runs at rest gives the very numbers, list and answer of the step over every vertex,
// frame after frame: before any push, through pushes, a planet coming to rest, pushes after the rest, and
// frames whose factor or time is not finite (where a velocity of zero does not stay zero).
TEST_P(SleepingRuns, StepEqualsTheStepOverEveryVertex) {
  const SleepCase& c = GetParam();
  std::vector<Vector3> x = Cloud(1000);  // 31 whole runs and a part
  if (c.nan_vertex) x[900] = {std::nanf(""), 1, 1};
  std::vector<Vector3> v(x.size());
  std::vector<Vector3> xs = x, vs = v;
  game::VertexBlocks blocks;
  blocks.Rebuild(c.stale ? std::vector<Vector3>(x.begin(), x.end() - 1) : x);
  std::vector<std::int32_t> moved, moved_all;
  for (int frame = 0; frame < 300; ++frame) {
    if (frame == 5 || frame == 8 || frame == 120 || frame == 270) {
      const Vector3 point{static_cast<float>(frame % 7) - 3, 0, 0};
      game::PushVertices(x, v, point, 8, {0, -1, 0}, 10);
      game::PushVertices(xs, vs, point, 8, {0, -1, 0}, 10, blocks);
    }
    const float damping = frame < 250 ? 20 : c.damping;
    const float dt = frame < 250 ? 1.0f / 30 : c.dt;
    const bool all = game::IntegrateVertices(x, v, damping, dt, moved_all);
    const bool skipping = game::IntegrateVertices(xs, vs, damping, dt, moved, blocks);
    ASSERT_EQ(all, skipping) << "frame " << frame;
    ASSERT_EQ(moved_all, moved) << "frame " << frame;
    ASSERT_TRUE(SameBits(x, xs)) << "frame " << frame;
    ASSERT_TRUE(SameBits(v, vs)) << "frame " << frame;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SleepingRuns,
    ::testing::Values(SleepCase{"damped", 20, 1.0f / 30, false, false},
                      SleepCase{"undamped", 0, 1.0f / 30, false, false},
                      SleepCase{"not_a_number_vertex", 20, 1.0f / 30, true, false},
                      SleepCase{"infinite_factor", -std::numeric_limits<float>::infinity(), 1.0f / 30, false, false},
                      SleepCase{"frame_time_not_a_number", 20, std::nanf(""), false, false},
                      SleepCase{"stale_boxes", 20, 1.0f / 30, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SleepingRuns, RunsSleepOnceStillAndWakeWhenPushed) {
  std::vector<Vector3> x = Cloud(256), v(256);
  game::VertexBlocks blocks;
  blocks.Rebuild(x);
  std::vector<std::int32_t> moved;
  auto awake = [&] {
    std::size_t n = 0;
    for (std::size_t g = 0; g < blocks.GroupCount(); ++g) n += blocks.Awake(g);
    return n;
  };
  EXPECT_EQ(awake(), blocks.GroupCount());  // a rebuild wakes every run: the first step finds the still ones
  game::IntegrateVertices(x, v, 20, 1.0f / 30, moved, blocks);
  EXPECT_EQ(awake(), 0u);
  // A push wakes only the runs it reached; they sleep again once damped to zero.
  game::PushVertices(x, v, x[40], 1, {1, 0, 0}, 0.01f, blocks);
  EXPECT_TRUE(blocks.Awake(40 / game::VertexBlocks::kGroup));
  EXPECT_LT(awake(), blocks.GroupCount());
  int frames = 0;
  while (awake() > 0 && frames < 1000) {
    game::IntegrateVertices(x, v, 20, 1.0f / 30, moved, blocks);
    ++frames;
  }
  EXPECT_LT(frames, 100);
  EXPECT_EQ(v[40], Vector3{});
  blocks.Wake(255);
  EXPECT_TRUE(blocks.Awake(255 / game::VertexBlocks::kGroup));
}

}  // namespace
