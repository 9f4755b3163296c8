/*
 * Computes one eased float from a start, an end, an elapsed time and a duration; vectors and
 * colours are eased by calling it once per component. Ease turns the end into a change c = e - b
 * and picks the curve by type. Simple curves are written out in the switch, and the helpers above
 * it serve the rest. The OutIn types share one combinator that joins an Out and an In curve at the
 * midpoint. Nothing is stored between calls, so equal arguments give equal results.
 */
#include "ui/anim_ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui {
namespace {

// Sets how far the Back curves overshoot: with this value InBack dips about 10% of c below b near
// 42% of the duration, and OutBack passes the end by the same share.
constexpr float kS = 1.70158f;
constexpr float kPi = std::numbers::pi_v<float>;

// Each curve in the form (b, c, t, d): start, change, elapsed, duration.
float OutBounce(float b, float c, float t, float d) {
  // Four parabolas that meet at full height. At u = 1/2.75 the first gives 7.5625 / 2.75² = 1; the
  // later ones dip to 0.75, 0.9375 and 0.984375 of c and climb back to 1 at their edges. The
  // limits, offsets and constants belong together, so changing one alone makes the curve jump.
  float u = t / d;
  if (u < 1 / 2.75f) return c * (7.5625f * u * u) + b;
  if (u < 2 / 2.75f) {
    u -= 1.5f / 2.75f;
    return c * (7.5625f * u * u + 0.75f) + b;
  }
  if (u < 2.5f / 2.75f) {
    u -= 2.25f / 2.75f;
    return c * (7.5625f * u * u + 0.9375f) + b;
  }
  u -= 2.625f / 2.75f;
  return c * (7.5625f * u * u + 0.984375f) + b;
}
// OutBounce run backwards and turned over: at t = 0 it gives c - c + b = b.
float InBounce(float b, float c, float t, float d) { return c - OutBounce(0, c, d - t, d) + b; }

float InBack(float b, float c, float t, float d) {
  const float u = t / d;
  return c * u * u * ((kS + 1) * u - kS) + b;
}
float OutBack(float b, float c, float t, float d) {
  const float w = t / d - 1;
  return c * (w * w * ((kS + 1) * w + kS) + 1) + b;
}
float InCubic(float b, float c, float t, float d) { return c * std::pow(t / d, 3.0f) + b; }
float OutCubic(float b, float c, float t, float d) { return c * (std::pow(t / d - 1, 3.0f) + 1) + b; }
float InQuart(float b, float c, float t, float d) { return c * std::pow(t / d, 4.0f) + b; }
// The even power loses the sign of t / d - 1, hence the negated form; the odd powers of OutCubic
// and OutQuint need none.
float OutQuart(float b, float c, float t, float d) { return -c * (std::pow(t / d - 1, 4.0f) - 1) + b; }
float InQuint(float b, float c, float t, float d) { return c * std::pow(t / d, 5.0f) + b; }
float OutQuint(float b, float c, float t, float d) { return c * (std::pow(t / d - 1, 5.0f) + 1) + b; }
float InSine(float b, float c, float t, float d) { return -c * std::cos(t / d * kPi / 2) + c + b; }
float OutSine(float b, float c, float t, float d) { return c * std::sin(t / d * kPi / 2) + b; }
float InExpo(float b, float c, float t, float d) {
  // Without the test for 0 the start would miss b slightly, as 2^-10 - 0.001 is about -0.00002.
  return t == 0 ? b : c * std::pow(2.0f, 10 * (t / d - 1)) + b - c * 0.001f;
}
float OutExpo(float b, float c, float t, float d) {
  // The exact comparison works because the tween step clamps the elapsed time to the duration
  // itself; the formula alone would end a little past b + c.
  return t == d ? b + c : c * 1.001f * (1 - std::pow(2.0f, -10 * t / d)) + b;
}

using Curve = float (*)(float, float, float, float);
// The first half runs the Out curve to the midpoint, the second the In curve from it.
float OutIn(Curve out, Curve in, float b, float c, float t, float d) {
  const float half = c / 2;
  // Time runs at double speed and each half covers half the change. With b = 0, c = 10, d = 2, t =
  // 0.5 calls out(0, 5, 1, 2) and t = 1.5 calls in(5, 5, 1, 2).
  return t < d / 2 ? out(b, half, t * 2, d) : in(b + half, half, t * 2 - d, d);
}

}  // namespace

float Ease(InterpType type, float b, float e, float t, float d) {
  // Tested first, as every curve below divides by d.
  if (d <= 0) return e;
  const float c = e - b;
  const float u = t / d;
  switch (type) {
    case InterpType::Default:
    case InterpType::Linear: return b + c * std::clamp(u, 0.0f, 1.0f);
    case InterpType::InQuad: return c * u * u + b;
    case InterpType::OutQuad: return -c * u * (u - 2) + b;
    case InterpType::InoutQuad: {
      const float v = 2 * u;
      // Both halves give b + c / 2 at v = 1, and the second reaches b + c at v = 2.
      return v < 1 ? c / 2 * v * v + b : -c / 2 * ((v - 1) * (v - 3) - 1) + b;
    }
    case InterpType::InCubic: return InCubic(b, c, t, d);
    case InterpType::OutCubic: return OutCubic(b, c, t, d);
    case InterpType::InoutCubic: {
      const float v = 2 * u;
      return v < 1 ? c / 2 * v * v * v + b : c / 2 * (std::pow(v - 2, 3.0f) + 2) + b;
    }
    case InterpType::OutInCubic: return OutIn(OutCubic, InCubic, b, c, t, d);
    case InterpType::InQuart: return InQuart(b, c, t, d);
    case InterpType::OutQuart: return OutQuart(b, c, t, d);
    case InterpType::InOutQuart: {
      const float v = 2 * u;
      return v < 1 ? c / 2 * std::pow(v, 4.0f) + b : -c / 2 * (std::pow(v - 2, 4.0f) - 2) + b;
    }
    case InterpType::OutInQuart: return OutIn(OutQuart, InQuart, b, c, t, d);
    case InterpType::InQuint: return InQuint(b, c, t, d);
    case InterpType::OutQuint: return OutQuint(b, c, t, d);
    case InterpType::InOutQuint: {
      const float v = 2 * u;
      return v < 1 ? c / 2 * std::pow(v, 5.0f) + b : c / 2 * (std::pow(v - 2, 5.0f) + 2) + b;
    }
    case InterpType::OutInQuint: return OutIn(OutQuint, InQuint, b, c, t, d);
    case InterpType::InSine: return InSine(b, c, t, d);
    case InterpType::OutSine: return OutSine(b, c, t, d);
    case InterpType::InOutSine: return -c / 2 * (std::cos(kPi * u) - 1) + b;
    case InterpType::OutInSine: return OutIn(OutSine, InSine, b, c, t, d);
    case InterpType::InExpo: return InExpo(b, c, t, d);
    case InterpType::OutExpo: return OutExpo(b, c, t, d);
    case InterpType::InOutExpo: {
      if (t == 0) return b;
      if (t == d) return b + c;
      const float v = 2 * u;
      return v < 1 ? c / 2 * std::pow(2.0f, 10 * (v - 1)) + b - c * 0.0005f
                   : c / 2 * 1.0005f * (2 - std::pow(2.0f, -10 * (v - 1))) + b;
    }
    case InterpType::OutInExpo: return OutIn(OutExpo, InExpo, b, c, t, d);
    case InterpType::InBack: return InBack(b, c, t, d);
    case InterpType::OutBack: return OutBack(b, c, t, d);
    case InterpType::InOutBack: {
      // Each half covers only c / 2, so the larger factor keeps the overshoot near 10% of the
      // whole change.
      const float s = kS * 1.525f;
      const float v = 2 * u;
      if (v < 1) return c / 2 * (v * v * ((s + 1) * v - s)) + b;
      const float w = v - 2;
      return c / 2 * (w * w * ((s + 1) * w + s) + 2) + b;
    }
    case InterpType::OutInBack: return OutIn(OutBack, InBack, b, c, t, d);
    case InterpType::OutBounce: return OutBounce(b, c, t, d);
    case InterpType::InBounce: return InBounce(b, c, t, d);
    case InterpType::InOutBounce:
      // The first half is InBounce with a start of 0, at double speed and half height; the second
      // adds the other half on top of c / 2.
      return t < d / 2 ? (c - OutBounce(0, c, d - 2 * t, d)) / 2 + b : OutBounce(0, c, 2 * t - d, d) / 2 + c / 2 + b;
    case InterpType::OutInBounce: return OutIn(OutBounce, InBounce, b, c, t, d);
  }
  return b + c * std::clamp(u, 0.0f, 1.0f);  // an unknown number read from outside: linear
}

}  // namespace ui
