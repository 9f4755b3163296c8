#include "engine/math/math.h"

#include <gtest/gtest.h>

namespace {

using engine::Quaternion;
using engine::Vector3;

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Left-handed, y up: +90 about y turns +z to +x; +90 about x turns +z to -y; +90 about z turns +x to +y.
TEST(Math, EulerFollowsTheEngineConventions) {
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), {1, 0, 0});
  ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), {0, -1, 0});
  ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::Right(), {0, 1, 0});
  // Z first, then X, then Y.
  Quaternion composed = Quaternion::Euler(0, 30, 0) * Quaternion::Euler(20, 0, 0) * Quaternion::Euler(0, 0, 10);
  ExpectNear(Quaternion::Euler(20, 30, 10) * Vector3{1, 2, 3}, composed * Vector3{1, 2, 3});
}

TEST(Math, EulerAnglesRoundTrip) {
  const Vector3 cases[] = {{0, 0, 0}, {10, 20, 30}, {45, 300, 0}, {350, 10, 170}, {0, 180, 0}, {89, 45, 0}};
  for (const auto& e : cases) {
    Vector3 back = Quaternion::Euler(e).EulerAngles();
    Vector3 probe{0.3f, -1.2f, 2.0f};
    ExpectNear(Quaternion::Euler(back) * probe, Quaternion::Euler(e) * probe, 1e-3f);
  }
}

TEST(Math, LookRotationPointsForwardAtTarget) {
  Vector3 dir = Vector3{1, 1, 1}.Normalized();
  ExpectNear(Quaternion::LookRotation(dir) * Vector3::Forward(), dir);
  ExpectNear(Quaternion::LookRotation({0, 1, 0}) * Vector3::Forward(), {0, 1, 0});
}

}  // namespace

namespace {

TEST(Math, FromToRotationTurnsOneDirectionIntoAnother) {
  const Vector3 dirs[] = {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {1, 2, 3}, {0, -1, 0}, {-3, 0.5f, 2}};
  for (Vector3 from : dirs)
    for (Vector3 to : dirs) ExpectNear(Quaternion::FromToRotation(from, to) * from.Normalized(), to.Normalized());
  EXPECT_EQ(Quaternion::FromToRotation({}, {0, 1, 0}), Quaternion::Identity());
}

TEST(Math, VectorSlerpTurnsAlongTheArcAndBlendsLengths) {
  // A quarter circle from +x (length 2) to +z (length 4): halfway is at 45 degrees with length 3.
  Vector3 mid = engine::Slerp(Vector3{2, 0, 0}, Vector3{0, 0, 4}, 0.5f);
  ExpectNear(mid, Vector3{1, 0, 1}.Normalized() * 3);
  ExpectNear(engine::Slerp(Vector3{2, 0, 0}, Vector3{0, 0, 4}, 1), {0, 0, 4});
  ExpectNear(engine::Slerp(Vector3{5, 0, 0}, Vector3{5, 0, 0}, 0.3f), {5, 0, 0});
  // Opposite directions still give a point on a half circle.
  EXPECT_NEAR(engine::Slerp(Vector3{1, 0, 0}, Vector3{-1, 0, 0}, 0.5f).Magnitude(), 1, 1e-4f);
}

}  // namespace
