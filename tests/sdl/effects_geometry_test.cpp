#include "engine/sdl/effects_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Color;
using engine::Vector3;
using engine::sdl::kEffectVertexFloats;
using engine::sdl::StripPoint;

Vector3 At(const std::vector<float>& v, std::size_t vertex) {
  const std::size_t i = vertex * kEffectVertexFloats;
  return {v[i], v[i + 1], v[i + 2]};
}

TEST(EffectsGeometry, StripFacesTheEyeAndKeepsItsWidth) {
  // A line along x, seen from -z: it spreads along y, half the width each side.
  const StripPoint points[] = {{{0, 0, 0}, {1, 0, 0, 1}}, {{10, 0, 0}, {0, 0, 1, 0.5f}}};
  std::vector<float> out;
  engine::sdl::AppendStrip(points, 2, {5, 0, -10}, out);
  ASSERT_EQ(out.size(), 6u * kEffectVertexFloats);  // one segment: two triangles
  for (std::size_t v = 0; v < 6; ++v) {
    EXPECT_NEAR(std::fabs(At(out, v).y), 1, 1e-5);
    EXPECT_NEAR(At(out, v).z, 0, 1e-5);
  }
  // Colours follow the points, and the normal stays zero (drawn unlit).
  EXPECT_EQ(out[8], 1);
  EXPECT_EQ(out[11], 1);
  EXPECT_EQ(out[2 * kEffectVertexFloats + 10], 1);  // the third vertex is at the far point
  EXPECT_EQ(out[3], 0);

  // Seen from above, the same line spreads along z instead.
  out.clear();
  engine::sdl::AppendStrip(points, 2, {5, 10, 0}, out);
  EXPECT_NEAR(std::fabs(At(out, 0).z), 1, 1e-5);
  EXPECT_NEAR(At(out, 0).y, 0, 1e-5);
}

TEST(EffectsGeometry, DegenerateInputDrawsNothingOrStaysFinite) {
  std::vector<float> out;
  const StripPoint one[] = {{{0, 0, 0}, {}}};
  engine::sdl::AppendStrip(one, 1, {0, 0, -1}, out);
  const StripPoint two[] = {{{0, 0, 0}, {}}, {{1, 0, 0}, {}}};
  engine::sdl::AppendStrip(two, 0, {0, 0, -1}, out);  // zero width
  EXPECT_TRUE(out.empty());

  // A path pointing straight at the eye, and repeated points: still a finite strip.
  const StripPoint at_eye[] = {{{0, 0, 0}, {}}, {{0, 0, 0}, {}}, {{0, 0, -5}, {}}};
  engine::sdl::AppendStrip(at_eye, 1, {0, 0, -10}, out);
  ASSERT_EQ(out.size(), 12u * kEffectVertexFloats);
  for (float f : out) EXPECT_TRUE(std::isfinite(f));
}

TEST(EffectsGeometry, BillboardIsASquareAcrossTheCameraAxes) {
  std::vector<float> out;
  engine::sdl::AppendBillboard({1, 2, 3}, 2, {1, 0, 0}, {0, 1, 0}, {1, 1, 1, 0.5f}, out);
  ASSERT_EQ(out.size(), 6u * kEffectVertexFloats);
  EXPECT_EQ(At(out, 0), (Vector3{0, 1, 3}));
  EXPECT_EQ(At(out, 2), (Vector3{2, 3, 3}));
  EXPECT_EQ(out[11], 0.5f);
  engine::sdl::AppendBillboard({0, 0, 0}, 0, {1, 0, 0}, {0, 1, 0}, {}, out);
  EXPECT_EQ(out.size(), 6u * kEffectVertexFloats);
}

TEST(EffectsGeometry, AQuadSpansItsHalfAxesWithTextureCoordinatesFromTheBottomLeft) {
  std::vector<float> out;
  engine::sdl::AppendQuad({0, 0, 5}, {2, 0, 0}, {0, 1, 0}, false, false, {1, 0, 0, 1}, out);
  ASSERT_EQ(out.size(), 6u * kEffectVertexFloats);
  EXPECT_EQ(At(out, 0), (Vector3{-2, -1, 5}));
  EXPECT_EQ(At(out, 2), (Vector3{2, 1, 5}));
  EXPECT_EQ(out[6], 0);   // bottom-left: u 0
  EXPECT_EQ(out[7], 0);   // v 0
  EXPECT_EQ(out[2 * kEffectVertexFloats + 6], 1);
  EXPECT_EQ(out[2 * kEffectVertexFloats + 7], 1);
  EXPECT_EQ(out[8], 1);  // the colour
  out.clear();
  engine::sdl::AppendQuad({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true, true, {1, 1, 1, 1}, out);
  EXPECT_EQ(out[6], 1);  // mirrored on both axes
  EXPECT_EQ(out[7], 1);
}

}  // namespace
