#pragma once
// The ease curves of the tween system (Robert Penner's equations): the value at elapsed time t of a move
// from b to e over duration d. Every curve but Linear extrapolates outside [0, d]; the tween step never
// passes t beyond d.

#include <boost/describe/enum.hpp>
#include <cstdint>

namespace ui {

enum class InterpType : std::int32_t {
  Default = 0, Linear = 1,
  InBack = 2, OutBack = 3, InOutBack = 4, OutInBack = 5,
  InQuad = 6, OutQuad = 7, InoutQuad = 8,
  InCubic = 9, OutCubic = 10, InoutCubic = 11, OutInCubic = 12,
  InQuart = 13, OutQuart = 14, InOutQuart = 15, OutInQuart = 16,
  InQuint = 17, OutQuint = 18, InOutQuint = 19, OutInQuint = 20,
  InSine = 21, OutSine = 22, InOutSine = 23, OutInSine = 24,
  InExpo = 25, OutExpo = 26, InOutExpo = 27, OutInExpo = 28,
  OutBounce = 29, InBounce = 30, InOutBounce = 31, OutInBounce = 32,
};
BOOST_DESCRIBE_ENUM(InterpType, Default, Linear, InBack, OutBack, InOutBack, OutInBack, InQuad, OutQuad, InoutQuad,
                    InCubic, OutCubic, InoutCubic, OutInCubic, InQuart, OutQuart, InOutQuart, OutInQuart, InQuint,
                    OutQuint, InOutQuint, OutInQuint, InSine, OutSine, InOutSine, OutInSine, InExpo, OutExpo,
                    InOutExpo, OutInExpo, OutBounce, InBounce, InOutBounce, OutInBounce)

// The eased value; a duration of 0 or less gives the end value.
float Ease(InterpType type, float b, float e, float t, float d);

}  // namespace ui
