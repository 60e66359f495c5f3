/*
 * Turns loose keys into clips and clips into bone samples. ClipBuilder gathers keys in any order,
 * one track per bone, and build() sorts a copy of them, which sampling relies on, and shares it as
 * a read-only clip. To read a clip, an unwrapped play time goes through localTime() and the result
 * into sample(), track by track. copyPose() stands apart: it works on live objects and needs no
 * clip.
 */
#include "platform/anim/anim_clip.hpp"

#include <algorithm>

#include "platform/object/game_object.hpp"

namespace zv {

namespace {

using clipcurve::sampleQuat;
using clipcurve::sampleVec;

template <class T>
void putKey(std::vector<Keyframe<T>>& keys, float time, const T& v) {
  // Only an exactly equal time replaces a key; a computed time that differs in its last bit
  // becomes a second key.
  for (auto& k : keys)
    if (k.time == time) { k.value = v; return; }
  keys.push_back({time, v});
}

template <class T>
void sortKeys(std::vector<Keyframe<T>>& keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const Keyframe<T>& a, const Keyframe<T>& b) { return a.time < b.time; });
}

// Walks the target's tree and searches the whole source for each name, so the two trees may differ
// in shape, and children are visited even where their parent found no match. The values are local,
// so a bone under a different parent takes the same offset from that parent. The root of the
// target keeps its own transform.
void copyBones(const GameObject& from, GameObject& to, int& copied) {
  for (GameObject* child : to.children()) {
    if (const GameObject* src = from.findDescendant(child->name())) {
      child->transform().setLocalPosition(src->transform().localPosition());
      child->transform().setLocalRotation(src->transform().localRotation());
      child->transform().setLocalScale(src->transform().localScale());
      ++copied;
    }
    copyBones(from, *child, copied);
  }
}

}  // namespace

float AnimClip::localTime(float t) const {
  // length is a public field, so the floor is applied again here to keep the wrapping from working
  // with a zero period.
  const float len = std::max(length, 1e-3f);
  switch (wrapMode) {
    case WrapMode::Loop:
      return repeat(t, len);
    case WrapMode::PingPong: {
      float r = repeat(t, 2.0f * len);
      // With a length of 1 and t = 1.25, r is 1.25, past the turn, and the clip shows 0.75.
      return r > len ? 2.0f * len - r : r;
    }
    case WrapMode::Once:
    case WrapMode::ClampForever:
      break;
  }
  return clamp(t, 0.0f, len);
}

BoneSample AnimClip::sample(size_t track, float t) const {
  BoneSample s;
  // The -1 of findTrack, passed on as a size_t, is past the end as well and gives a sample with no
  // parts set.
  if (track >= tracks.size()) return s;
  const BoneTrack& tr = tracks[track];
  if (!tr.position.empty()) { s.hasPosition = true; s.position = sampleVec(tr.position, t); }
  if (!tr.rotation.empty()) { s.hasRotation = true; s.rotation = sampleQuat(tr.rotation, t); }
  if (!tr.scale.empty()) { s.hasScale = true; s.scale = sampleVec(tr.scale, t); }
  return s;
}

int AnimClip::findTrack(std::string_view bone) const {
  for (size_t i = 0; i < tracks.size(); ++i)
    if (tracks[i].bone == bone) return static_cast<int>(i);
  return -1;
}

ClipBuilder::ClipBuilder(std::string name, float length, WrapMode wrap) {
  clip_.name = std::move(name);
  clip_.length = std::max(length, 1e-3f);
  clip_.wrapMode = wrap;
}

// The reference points into the track list, and adding another bone may move that list, so use it
// before the next call.
BoneTrack& ClipBuilder::track(std::string_view bone) {
  for (auto& t : clip_.tracks)
    if (t.bone == bone) return t;
  clip_.tracks.push_back(BoneTrack{std::string(bone), {}, {}, {}});
  return clip_.tracks.back();
}

ClipBuilder& ClipBuilder::pos(std::string_view bone, float time, const Vec3& p) {
  putKey(track(bone).position, time, p);
  return *this;
}

ClipBuilder& ClipBuilder::rot(std::string_view bone, float time, const Vec3& e) {
  // Euler and quaternion keys share one curve, so a rotq at the same time replaces this key.
  putKey(track(bone).rotation, time, fromEuler(e));
  return *this;
}

ClipBuilder& ClipBuilder::rotq(std::string_view bone, float time, const Quat& q) {
  putKey(track(bone).rotation, time, q);
  return *this;
}

ClipBuilder& ClipBuilder::scale(std::string_view bone, float time, const Vec3& s) {
  putKey(track(bone).scale, time, s);
  return *this;
}

ClipBuilder& ClipBuilder::event(float time, std::string op) {
  clip_.events.push_back({time, std::move(op)});
  return *this;
}

ClipBuilder& ClipBuilder::rotCycle(std::string_view bone, const std::vector<Vec3>& e) {
  if (e.empty()) return *this;
  // The keys span one step fewer than their count: five over a length of 1 fall at 0, 0.25, 0.5,
  // 0.75 and 1. A lone key goes to 0. A loop without a jump needs its first and last keys alike.
  const float step = e.size() > 1 ? clip_.length / static_cast<float>(e.size() - 1) : 0.0f;
  for (size_t i = 0; i < e.size(); ++i) rot(bone, step * static_cast<float>(i), e[i]);
  return *this;
}

ClipBuilder& ClipBuilder::posCycle(std::string_view bone, const std::vector<Vec3>& p) {
  if (p.empty()) return *this;
  const float step = p.size() > 1 ? clip_.length / static_cast<float>(p.size() - 1) : 0.0f;
  for (size_t i = 0; i < p.size(); ++i) pos(bone, step * static_cast<float>(i), p[i]);
  return *this;
}

AnimClipRef ClipBuilder::build() const {
  // Working on a copy leaves the builder usable: more keys can follow and a second build() does
  // not alter the first clip.
  AnimClip c = clip_;
  for (auto& t : c.tracks) {
    // Sorting comes first, because the hemisphere pass below compares neighbours in time, each
    // with the key already settled before it. Negating a quaternion keeps the rotation it stands
    // for.
    sortKeys(t.position);
    sortKeys(t.rotation);
    sortKeys(t.scale);
    // Neighbouring rotation keys on the same hemisphere, so slerp takes the short way.
    for (size_t i = 1; i < t.rotation.size(); ++i)
      if (glm::dot(t.rotation[i - 1].value, t.rotation[i].value) < 0.0f) t.rotation[i].value = -t.rotation[i].value;
  }
  std::stable_sort(c.events.begin(), c.events.end(),
                   [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
  return std::make_shared<const AnimClip>(std::move(c));
}

int copyPose(const GameObject& from, GameObject& to) {
  int copied = 0;
  copyBones(from, to, copied);
  return copied;
}

}  // namespace zv
