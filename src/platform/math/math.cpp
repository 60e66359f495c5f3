/*
 * Computes interpolation, angle wrapping, damping and rotations, keeping no state between calls;
 * smoothDamp carries its velocity in the caller's variable. Blending and stepping between scalar
 * angles goes through deltaAngle, so both turn the short way round. Rotation building relies on
 * normalized, which gives zero for a tiny vector instead of dividing by it. fromEuler and toEuler
 * must share one axis order, or a round trip changes the rotation.
 */
#include "platform/math/math.hpp"

namespace zv {

float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float inverseLerp(float a, float b, float v) { return a != b ? clamp01((v - a) / (b - a)) : 0.0f; }

float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

// floor wraps negatives upwards: repeat(-30, 360) is -30 + 360 = 330. The clamp holds rounding
// error within the bounds.
float repeat(float t, float length) { return clamp(t - std::floor(t / length) * length, 0.0f, length); }

float deltaAngle(float current, float target) {
  // From 350 to 10, repeat(-340) gives 20; from 10 to 350 it gives 340, which becomes -20.
  float d = repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

float moveTowardsAngle(float current, float target, float maxDelta) {
  float d = deltaAngle(current, target);
  if (-maxDelta < d && d < maxDelta) return target;
  return moveTowards(current, current + d, maxDelta);
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  // Approximates exp(-x), the decay of a critically damped spring. With smoothTime 1 and dt 0.1, x
  // is 0.2 and e about 0.819.
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float original = target;
  float maxChange = maxSpeed * smoothTime;
  // Limiting the distance the spring sees limits its speed. This shifts target, so original keeps
  // the real goal for the overshoot test.
  change = clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  if ((original - current > 0.0f) == (out > original)) {
    out = original;
    velocity = (out - original) / dt;
  }
  return out;
}

bool approximately(float a, float b) {
  // The tolerance grows with the larger value; the tiny floor lets 0 equal 0 under the strict
  // comparison.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-45f * 8.0f);
}

float length(const Vec3& v) { return std::sqrt(glm::dot(v, v)); }
float sqrLength(const Vec3& v) { return glm::dot(v, v); }
float distance(const Vec3& a, const Vec3& b) { return length(a - b); }
Vec3 normalized(const Vec3& v) {
  float l = length(v);
  return l > 1e-5f ? v / l : Vec3(0.0f);
}
Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }
Vec3 lerpUnclamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta) {
  Vec3 d = target - current;
  float dist = length(d);
  if (dist <= maxDistanceDelta || dist == 0.0f) return target;
  return current + d / dist * maxDistanceDelta;
}

Vec3 slerpDirection(const Vec3& a, const Vec3& b, float t) {
  Quat r = fromToRotation(a, b);
  return slerp(kIdentity, r, t) * a;
}

float angleBetween(const Vec3& a, const Vec3& b) {
  float denom = std::sqrt(sqrLength(a) * sqrLength(b));
  if (denom < 1e-15f) return 0.0f;
  return std::acos(clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

Vec3 projectOnPlane(const Vec3& v, const Vec3& n) {
  float s = sqrLength(n);
  if (s < 1e-12f) return v;
  return v - n * (glm::dot(v, n) / s);
}

bool approxEqual(const Vec3& a, const Vec3& b) { return sqrLength(a - b) < 1e-10f; }

Quat fromEuler(float x, float y, float z) {
  Quat qx = glm::angleAxis(x * kDeg2Rad, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(y * kDeg2Rad, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(z * kDeg2Rad, Vec3(0, 0, 1));
  return qy * qx * qz;
}
Quat fromEuler(const Vec3& d) { return fromEuler(d.x, d.y, d.z); }

static float wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0.0f) a += 360.0f;
  // A tiny negative angle plus 360 can round to exactly 360, which belongs at 0.
  if (a >= 360.0f) a -= 360.0f;
  return a;
}

Vec3 toEuler(const Quat& qin) {
  // Decompose R = Ry * Rx * Rz.
  Quat q = glm::normalize(qin);
  glm::mat3 m = glm::mat3_cast(q);
  // m[col][row]; R[1][2] (row 1, col 2) = -sin(x)
  float sx = -m[2][1];
  float x, y, z;
  // Within about 0.26 degrees of vertical, y and z turn about the same axis and only their
  // difference (here) or sum (next branch) can be read. It all goes to y.
  if (sx > 0.99999f) {
    x = kPi / 2;
    y = std::atan2(m[1][0], m[0][0]);
    z = 0;
  } else if (sx < -0.99999f) {
    x = -kPi / 2;
    y = std::atan2(-m[1][0], m[0][0]);
    z = 0;
  } else {
    x = std::asin(sx);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  }
  return {wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg)};
}

Quat angleAxis(float degrees, const Vec3& axis) { return glm::angleAxis(degrees * kDeg2Rad, normalized(axis)); }

Quat lookRotation(const Vec3& forwardIn, const Vec3& upIn) {
  Vec3 f = normalized(forwardIn);
  if (sqrLength(f) < 1e-12f) return kIdentity;
  Vec3 r = glm::cross(upIn, f);
  // Forward parallel to up leaves no right vector, so another axis stands in: looking along +y, +x
  // replaces up.
  if (sqrLength(r) < 1e-12f) r = glm::cross(std::fabs(f.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0), f);
  r = normalized(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

Quat slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, clamp01(t)); }
Quat slerpUnclamped(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, t); }

float angleBetween(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, so the sign is dropped. Angles under about 0.16 degrees return
  // exactly 0, which rotateTowards tests before dividing.
  float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  return d > 0.999999f ? 0.0f : std::acos(std::min(d, 1.0f)) * 2.0f * kRad2Deg;
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float angle = angleBetween(from, to);
  if (angle == 0.0f) return to;
  return slerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

Quat fromToRotation(const Vec3& from, const Vec3& to) {
  Vec3 a = normalized(from), b = normalized(to);
  float d = glm::dot(a, b);
  if (d > 0.999999f) return kIdentity;
  // Opposite vectors make both 1 + d and the cross product vanish, so turn half round a
  // perpendicular axis.
  if (d < -0.999999f) {
    Vec3 axis = glm::cross(Vec3(1, 0, 0), a);
    if (sqrLength(axis) < 1e-6f) axis = glm::cross(Vec3(0, 1, 0), a);
    return glm::angleAxis(kPi, normalized(axis));
  }
  Vec3 c = glm::cross(a, b);
  // 1 + cos and sin of an angle stand in the ratio of cos and sin of its half, so normalising
  // suffices: at 90 degrees (1, 1) becomes (0.707, 0.707).
  Quat q(1.0f + d, c.x, c.y, c.z);
  return glm::normalize(q);
}

}  // namespace zv
