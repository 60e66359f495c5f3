// Animation clips: keyframed local transforms (position, rotation, optional
// scale) of the "bones" under an animated object, found by name. A clip is
// built once and shared (AnimClipRef) by every player that uses it; the
// players keep their own time and weight. Times are seconds of clip time
// (game time times the player's speed); rotations are authored as Euler
// angles in degrees (z, x, y order, as everywhere in the engine).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/math.hpp"

namespace zv {

class GameObject;

enum class WrapMode {
  Once = 0,          // plays to the end, then stops (the player stops it)
  Loop = 1,          // starts over at the end
  PingPong = 2,      // back and forth
  ClampForever = 3,  // holds the last frame and keeps playing
};

template <class T>
struct Keyframe {
  float time = 0.0f;  // seconds from the clip's start
  T value{};
};

// One bone's curves. An empty curve leaves that part of the bone alone.
// The bone name "" means the animated object itself.
struct BoneTrack {
  std::string bone;
  std::vector<Keyframe<Vec3>> position;
  std::vector<Keyframe<Quat>> rotation;
  std::vector<Keyframe<Vec3>> scale;
};

struct BoneSample {
  bool hasPosition = false, hasRotation = false, hasScale = false;
  Vec3 position{0.0f};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1.0f};
};

// A named operation sent (as a message to the animated object) when the
// clip's time passes `time`, like the events authored on a timeline.
struct ClipEvent {
  float time = 0.0f;
  std::string op;
};

class AnimClip {
 public:
  std::string name;
  float length = 1.0f;  // seconds; at least 1e-3
  WrapMode wrapMode = WrapMode::Once;
  std::vector<BoneTrack> tracks;
  std::vector<ClipEvent> events;  // sorted by time

  bool loops() const { return wrapMode == WrapMode::Loop || wrapMode == WrapMode::PingPong; }
  // The time within [0, length] that an unwrapped play time `t` shows.
  float localTime(float t) const;
  BoneSample sample(size_t track, float localTime) const;
  int findTrack(std::string_view bone) const;  // -1 when the clip does not move it
};

using AnimClipRef = std::shared_ptr<const AnimClip>;

// The curve arithmetic of AnimClip::sample, open to the pose mixer so that a
// figure's twenty tracks are sampled in its own loop without a call and a
// BoneSample per track. Keys are sorted; a curve has at least one key.
namespace clipcurve {

// Index of the last key at or before t.
template <class T>
inline size_t keyBefore(const std::vector<Keyframe<T>>& keys, float t) {
  // Clips hold a handful of keys: a short forward scan finds the same key as
  // a binary search (the first key later than t, less one).
  const size_t n = keys.size();
  size_t i = 0;
  while (i < n && !(t < keys[i].time)) ++i;
  return i == 0 ? 0 : i - 1;
}

// Smooth in-between of two keys: a light ease keeps the low-poly limbs from
// moving like a metronome without needing tangents on every key.
inline float easeFactor(float a, float b, float t) {
  if (b <= a) return 1.0f;
  float u = clamp01((t - a) / (b - a));
  return u * u * (3.0f - 2.0f * u);
}

inline Vec3 sampleVec(const std::vector<Keyframe<Vec3>>& keys, float t) {
  size_t i = keyBefore(keys, t);
  if (i + 1 >= keys.size() || t <= keys[i].time) return keys[i].value;
  float u = easeFactor(keys[i].time, keys[i + 1].time, t);
  return keys[i].value + (keys[i + 1].value - keys[i].value) * u;
}

inline Quat sampleQuat(const std::vector<Keyframe<Quat>>& keys, float t) {
  size_t i = keyBefore(keys, t);
  if (i + 1 >= keys.size() || t <= keys[i].time) return keys[i].value;
  float u = easeFactor(keys[i].time, keys[i + 1].time, t);
  return slerp(keys[i].value, keys[i + 1].value, u);
}

}  // namespace clipcurve

// Builds a clip key by key. Keys may come in any order; equal times replace.
//   auto wave = ClipBuilder("wave", 1.0f, WrapMode::Loop)
//     .rot("UpperArm_R", 0.0f, {0, 0, 150}).rot("UpperArm_R", 0.5f, {0, 0, 120})
//     .rot("UpperArm_R", 1.0f, {0, 0, 150}).build();
class ClipBuilder {
 public:
  ClipBuilder(std::string name, float length, WrapMode wrap = WrapMode::Once);
  ClipBuilder& pos(std::string_view bone, float time, const Vec3& localPosition);
  ClipBuilder& rot(std::string_view bone, float time, const Vec3& eulerDegrees);
  ClipBuilder& rotq(std::string_view bone, float time, const Quat& localRotation);
  ClipBuilder& scale(std::string_view bone, float time, const Vec3& localScale);
  ClipBuilder& event(float time, std::string op);
  // The same rotation keys at evenly spaced times over the whole length
  // (the last one at `length`), a compact way to write a loop.
  ClipBuilder& rotCycle(std::string_view bone, const std::vector<Vec3>& eulerDegrees);
  ClipBuilder& posCycle(std::string_view bone, const std::vector<Vec3>& positions);
  AnimClipRef build() const;

 private:
  BoneTrack& track(std::string_view bone);
  AnimClip clip_;
};

// Copies the local pose of every bone under `from` onto the bone with the
// same name under `to` (a ragdoll taking over a live body). Bones the other
// side does not have are skipped. Returns the number of bones copied.
int copyPose(const GameObject& from, GameObject& to);

}  // namespace zv
