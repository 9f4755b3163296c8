/*
 * Checks the easing function against a table of curve values and a few edge inputs. The
 * parameterised test runs once per table row and tries each curve at a quarter and half of a unit
 * move, at both ends, and on a shifted and stretched move. A separate test covers times past the
 * end, a zero duration and an unknown curve.
 */
#include "ui/anim_ease.h"

#include <gtest/gtest.h>

#include <boost/describe/enum_to_string.hpp>
#include <cmath>

namespace {

using ui::Ease;
using ui::InterpType;

// Rows are filled by position, so the quarter value comes before the half value.
struct EaseCase {
  InterpType type;
  float at_quarter, at_half;  // of a move from 0 to 1 over 1 s
};

class EaseTest : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseTest, KnownValuesAndEnds) {
  const EaseCase& c = GetParam();
  // The curve's name is attached to each failure message; "?" stands in for a value the enum does
  // not describe.
  const char* name = boost::describe::enum_to_string(c.type, "?");
  // The arguments are curve, start, end, elapsed time and duration. InQuad gives 0.25 squared,
  // 0.0625; InBack gives a negative value because it first pulls back behind the start.
  EXPECT_NEAR(Ease(c.type, 0, 1, 0.25f, 1), c.at_quarter, 1e-4f) << name;
  EXPECT_NEAR(Ease(c.type, 0, 1, 0.5f, 1), c.at_half, 1e-4f) << name;
  // Every curve starts at its start and ends at its end (the expo curves to within their 0.1 % offsets),
  // and scales with the move: from 2 to 4 is twice the unit curve plus 2.
  EXPECT_NEAR(Ease(c.type, 2, 3, 0, 1), 2, 2e-3f) << name;
  // The tolerance of 2e-3 leaves room for the expo offset of 0.001 on a move of length 1.
  EXPECT_NEAR(Ease(c.type, 2, 3, 1, 1), 3, 2e-3f) << name;
  // For InQuad this expects 2 + 2 * 0.0625 = 2.125, which fails if the start is scaled too or the
  // distance is left out.
  EXPECT_NEAR(Ease(c.type, 2, 4, 0.25f, 1), 2 + 2 * c.at_quarter, 1e-3f) << name;
}

// Values worked by hand from the curve definitions.
INSTANTIATE_TEST_SUITE_P(
    Curves, EaseTest,
    ::testing::Values(EaseCase{InterpType::Default, 0.25f, 0.5f}, EaseCase{InterpType::Linear, 0.25f, 0.5f},
                      EaseCase{InterpType::InQuad, 0.0625f, 0.25f}, EaseCase{InterpType::OutQuad, 0.4375f, 0.75f},
                      EaseCase{InterpType::InoutQuad, 0.125f, 0.5f}, EaseCase{InterpType::InCubic, 0.015625f, 0.125f},
                      EaseCase{InterpType::OutCubic, 0.578125f, 0.875f},
                      EaseCase{InterpType::InoutCubic, 0.0625f, 0.5f},
                      EaseCase{InterpType::OutInCubic, 0.4375f, 0.5f},
                      EaseCase{InterpType::InQuart, 0.00390625f, 0.0625f},
                      EaseCase{InterpType::OutQuart, 0.68359375f, 0.9375f},
                      EaseCase{InterpType::InOutQuart, 0.03125f, 0.5f},
                      EaseCase{InterpType::OutInQuart, 0.46875f, 0.5f},
                      EaseCase{InterpType::InQuint, 0.0009765625f, 0.03125f},
                      EaseCase{InterpType::OutQuint, 0.7626953f, 0.96875f},
                      EaseCase{InterpType::InOutQuint, 0.015625f, 0.5f},
                      EaseCase{InterpType::OutInQuint, 0.484375f, 0.5f},
                      EaseCase{InterpType::InSine, 0.0761205f, 0.2928932f},
                      EaseCase{InterpType::OutSine, 0.3826834f, 0.7071068f},
                      EaseCase{InterpType::InOutSine, 0.1464466f, 0.5f},
                      EaseCase{InterpType::OutInSine, 0.3535534f, 0.5f},
                      EaseCase{InterpType::InExpo, 0.0045242f, 0.03025f},
                      EaseCase{InterpType::OutExpo, 0.8240465f, 0.9697188f},
                      EaseCase{InterpType::InOutExpo, 0.015125f, 0.50025f},
                      EaseCase{InterpType::OutInExpo, 0.4849359f, 0.5f},
                      EaseCase{InterpType::InBack, -0.0641365f, -0.0876975f},
                      EaseCase{InterpType::OutBack, 0.8174445f, 1.0876975f},
                      EaseCase{InterpType::InOutBack, -0.0996818f, 0.5f},
                      EaseCase{InterpType::OutInBack, 0.5438488f, 0.5f},
                      EaseCase{InterpType::OutBounce, 0.4726563f, 0.765625f},
                      EaseCase{InterpType::InBounce, 0.0273438f, 0.234375f},
                      EaseCase{InterpType::InOutBounce, 0.1171875f, 0.5f},
                      EaseCase{InterpType::OutInBounce, 0.3828125f, 0.5f}));

TEST(EaseEdgeTest, LinearClampsOthersExtrapolateAndZeroDurationEnds) {
  // At twice the duration the linear curve holds its end value.
  EXPECT_FLOAT_EQ(Ease(InterpType::Linear, 0, 1, 2, 1), 1);
  // InQuad is not clamped: 2 squared is 4, so a caller that must not overshoot has to limit the
  // time itself.
  EXPECT_FLOAT_EQ(Ease(InterpType::InQuad, 0, 1, 2, 1), 4);
  // With no duration the end value is returned, rather than a division by zero.
  EXPECT_FLOAT_EQ(Ease(InterpType::OutQuad, 5, 7, 0, 0), 7);
  // A value outside the enum gives 0.5 at the halfway point, as the linear curve does.
  EXPECT_FLOAT_EQ(Ease(static_cast<InterpType>(99), 0, 1, 0.5f, 1), 0.5f);
}

}  // namespace
