#pragma once
// Gradient: a colour that varies along 0..1, from colour keys and alpha keys kept apart (so that fading a line
// out does not mean restating its colours). Between keys the values blend linearly; before the first key and
// after the last they hold. No keys at all is white.

#include <boost/describe/class.hpp>
#include <vector>

#include "engine/math/math.h"

namespace engine {

struct GradientColorKey {
  Color color{1, 1, 1, 1};
  float time = 0;
  friend bool operator==(const GradientColorKey&, const GradientColorKey&) = default;
};

struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;
  friend bool operator==(const GradientAlphaKey&, const GradientAlphaKey&) = default;
};

struct Gradient {
  std::vector<GradientColorKey> colorKeys;  // by time, ascending
  std::vector<GradientAlphaKey> alphaKeys;  // by time, ascending

  Color Evaluate(float time) const;
  // A gradient of one colour (and its alpha).
  static Gradient Solid(Color c);
  friend bool operator==(const Gradient&, const Gradient&) = default;
};

BOOST_DESCRIBE_STRUCT(GradientColorKey, (), (color, time))
BOOST_DESCRIBE_STRUCT(GradientAlphaKey, (), (alpha, time))
BOOST_DESCRIBE_STRUCT(Gradient, (), (colorKeys, alphaKeys))

}  // namespace engine
