#include "engine/math/math.h"

#include <algorithm>

namespace engine {

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.Normalized();
  float half = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float x, float y, float z) {
  // Applied to a vector: Z first, then X, then Y, so Y is the outermost factor.
  return AngleAxis(y, Vector3::Up()) * AngleAxis(x, Vector3::Right()) * AngleAxis(z, Vector3::Forward());
}

Quaternion Quaternion::Normalized() const {
  // Placements normalise on every reparenting and world read, and most rotations there are unit length
  // already: a squared length of exactly 1 gives back the quaternion itself, as dividing by sqrt(1) would.
  const float squared = x * x + y * y + z * z + w * w;
  if (squared == 1.0f) return *this;
  float m = std::sqrt(squared);
  if (m < 1e-9f) return Identity();
  return {x / m, y / m, z / m, w / m};
}

Quaternion operator*(const Quaternion& a, const Quaternion& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vector3 operator*(const Quaternion& q, Vector3 v) {
  Vector3 u{q.x, q.y, q.z};
  Vector3 t = Cross(u, v) * 2.0f;
  return v + t * q.w + Cross(u, t);
}

static float NormaliseDegrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d < 0) d += 360.0f;
  if (d >= 359.9999f) d = 0;
  return d;
}

Vector3 Quaternion::EulerAngles() const {
  // Inverse of Euler(): q = Ry * Rx * Rz. Read the angles off the rotated basis.
  Quaternion q = Normalized();
  Vector3 fwd = q * Vector3::Forward();
  Vector3 up = q * Vector3::Up();
  float sx = std::clamp(-fwd.y, -1.0f, 1.0f);
  float ex = std::asin(sx);
  float ey, ez;
  if (std::fabs(sx) < 0.9999f) {
    ey = std::atan2(fwd.x, fwd.z);
    Vector3 right = q * Vector3::Right();
    ez = std::atan2(right.y, up.y);
  } else {
    // Looking straight up or down: fold Z into Y.
    Vector3 right = q * Vector3::Right();
    ey = std::atan2(-right.z, right.x);
    ez = 0;
  }
  return {NormaliseDegrees(ex * kRad2Deg), NormaliseDegrees(ey * kRad2Deg), NormaliseDegrees(ez * kRad2Deg)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.Normalized();
  if (f.SqrMagnitude() < 1e-12f) return Identity();
  Vector3 r = Cross(up, f).Normalized();
  if (r.SqrMagnitude() < 1e-12f) r = Cross(Vector3::Right() * -1.0f, f).Normalized();
  if (r.SqrMagnitude() < 1e-12f) r = Vector3::Right();
  Vector3 u = Cross(f, r);
  // Columns r, u, f form the rotation matrix.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 f = from.Normalized(), t = to.Normalized();
  if (f.SqrMagnitude() == 0 || t.SqrMagnitude() == 0) return Identity();
  float d = Dot(f, t);
  if (d < -0.999999f) {
    // Opposite: half a turn about any axis at right angles to `from`.
    Vector3 axis = Cross(Vector3::Right(), f);
    if (axis.SqrMagnitude() < 1e-6f) axis = Cross(Vector3::Up(), f);
    return AngleAxis(180, axis.Normalized());
  }
  Vector3 c = Cross(f, t);
  return Quaternion{c.x, c.y, c.z, 1 + d}.Normalized();
}

Vector3 Slerp(Vector3 a, Vector3 b, float t) {
  float la = a.Magnitude(), lb = b.Magnitude();
  float length = la + (lb - la) * t;
  if (la < 1e-6f || lb < 1e-6f) return Lerp(a, b, t);
  Vector3 ua = a / la, ub = b / lb;
  float d = std::clamp(Dot(ua, ub), -1.0f, 1.0f);
  float angle = std::acos(d);
  if (angle < 1e-5f) return Lerp(a, b, t);
  Vector3 axis = Cross(ua, ub);
  if (axis.SqrMagnitude() < 1e-12f) {  // opposite: any axis at right angles will do
    axis = Cross(Vector3::Right(), ua);
    if (axis.SqrMagnitude() < 1e-6f) axis = Cross(Vector3::Up(), ua);
  }
  Vector3 dir = Quaternion::AngleAxis(angle * t * kRad2Deg, axis.Normalized()) * ua;
  return dir * length;
}

Quaternion Slerp(Quaternion a, Quaternion b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float cosom = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  if (cosom < 0) {
    cosom = -cosom;
    b = {-b.x, -b.y, -b.z, -b.w};
  }
  float k0, k1;
  if (cosom > 0.9995f) {
    k0 = 1 - t;
    k1 = t;
  } else {
    float omega = std::acos(cosom);
    float sinom = std::sin(omega);
    k0 = std::sin((1 - t) * omega) / sinom;
    k1 = std::sin(t * omega) / sinom;
  }
  return Quaternion{k0 * a.x + k1 * b.x, k0 * a.y + k1 * b.y, k0 * a.z + k1 * b.z, k0 * a.w + k1 * b.w}.Normalized();
}

float Angle(Quaternion a, Quaternion b) {
  float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

}  // namespace engine
