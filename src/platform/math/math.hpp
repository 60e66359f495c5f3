// Vectors, quaternions and the small numeric helpers the game's behaviours use.
// World units are metres-ish; angles given to these helpers are in degrees
// unless a name says radians. The world is y-up with +z forward and +x right,
// and Euler angles apply z, then x, then y (yaw last), so a positive yaw turns
// forward towards +x and a positive pitch tilts forward downwards.
#pragma once

#define GLM_FORCE_XYZW_ONLY
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace zv {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

namespace vec3 {
inline const Vec3 zero{0, 0, 0};
inline const Vec3 one{1, 1, 1};
inline const Vec3 up{0, 1, 0};
inline const Vec3 down{0, -1, 0};
inline const Vec3 forward{0, 0, 1};
inline const Vec3 back{0, 0, -1};
inline const Vec3 right{1, 0, 0};
inline const Vec3 left{-1, 0, 0};
}  // namespace vec3

inline const Quat kIdentity{1, 0, 0, 0};  // w, x, y, z

float clamp(float v, float lo, float hi);
float clamp01(float v);
float lerp(float a, float b, float t);          // t clamped to [0, 1]
float lerpUnclamped(float a, float b, float t);
float inverseLerp(float a, float b, float v);
float moveTowards(float current, float target, float maxDelta);
float repeat(float t, float length);            // t wrapped into [0, length)
float deltaAngle(float current, float target);  // shortest signed difference, degrees
float lerpAngle(float a, float b, float t);
float moveTowardsAngle(float current, float target, float maxDelta);
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = 1e30f);
bool approximately(float a, float b);

float length(const Vec3& v);
float sqrLength(const Vec3& v);
float distance(const Vec3& a, const Vec3& b);
Vec3 normalized(const Vec3& v);  // zero stays zero
Vec3 lerp(const Vec3& a, const Vec3& b, float t);
Vec3 lerpUnclamped(const Vec3& a, const Vec3& b, float t);
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta);
Vec3 slerpDirection(const Vec3& a, const Vec3& b, float t);
float angleBetween(const Vec3& a, const Vec3& b);  // degrees, 0..180
Vec3 projectOnPlane(const Vec3& v, const Vec3& normal);
// The engine's vector equality: equal when closer than 1e-5.
bool approxEqual(const Vec3& a, const Vec3& b);

// Euler angles in degrees, applied z, x, y. Returned angles lie in [0, 360).
Quat fromEuler(const Vec3& degrees);
Quat fromEuler(float x, float y, float z);
Vec3 toEuler(const Quat& q);
Quat angleAxis(float degrees, const Vec3& axis);
// Rotation whose forward is `forward` and whose up is as close to `up` as it can be.
Quat lookRotation(const Vec3& forward, const Vec3& up = vec3::up);
Quat slerp(const Quat& a, const Quat& b, float t);  // t clamped
Quat slerpUnclamped(const Quat& a, const Quat& b, float t);
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
float angleBetween(const Quat& a, const Quat& b);  // degrees
Quat fromToRotation(const Vec3& from, const Vec3& to);

}  // namespace zv
