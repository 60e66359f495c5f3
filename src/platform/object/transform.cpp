#include "platform/object/transform.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/object/game_object.hpp"
#include "platform/object/skeleton.hpp"
#include "platform/object/world.hpp"

namespace zv {

unsigned gTransformVersion = 1;

Transform* Transform::parent() const {
  GameObject* p = owner_.parent();
  return p ? &p->transform() : nullptr;
}

// A dirty transform's children are always dirty too (a world matrix is only
// worked out after its parents'), so a write stops at the first one that is
// already waiting: the bones of a pose written root first cost one walk of
// the skeleton, not one walk per bone.
void Transform::markDirty() {
  if (skeleton_) return skeleton_->touch(*this);
  if (dirty_) return;
  dirty_ = true;
  version_ = ++gTransformVersion;
  if (watches_ && movedSlot_ == kNotListed) owner_.world().noteMoved(*this);
  for (GameObject* c : owner_.children()) c->transform().markDirty();
}

Transform::Transform(GameObject& owner) : owner_(owner) {}

Transform::~Transform() {
  if (skeleton_) Skeleton::unbind(*this, true);
  if (movedSlot_ != kNotListed) owner_.world().forgetMoved(*this);
  while (watches_) removeWatch(*watches_);
}

void Transform::tellWatches() {
  for (TransformWatch* w = watches_; w; w = w->nextWatch_) w->transformMoved();
}

void Transform::tellWatches(const std::vector<Transform*>& moved) {
  // Two steps ahead: the transform far ahead, then (when it has come) the
  // watch it points to nearer ahead.
  constexpr size_t kFar = 16, kNear = 8;
  const size_t n = moved.size();
  for (size_t i = 0; i < n && i < kFar; ++i)
    if (moved[i]) __builtin_prefetch(moved[i]);
  for (size_t i = 0; i < n; ++i) {
    if (i + kFar < n && moved[i + kFar]) __builtin_prefetch(moved[i + kFar]);
    if (i + kNear < n && moved[i + kNear] && moved[i + kNear]->watches_)
      __builtin_prefetch(moved[i + kNear]->watches_);
    if (Transform* t = moved[i]) t->tellWatches();
  }
}

TransformWatch::~TransformWatch() { Transform::removeWatch(*this); }

void Transform::addWatch(TransformWatch& w) {
  if (w.watched_ == this) return;
  // A pose left for later is written while no watch hears of it, as it was
  // when it was made.
  settle();
  removeWatch(w);
  if (skeleton_ && !watches_) skeleton_->countWatched(1);
  w.watched_ = this;
  w.nextWatch_ = watches_;
  watches_ = &w;
}

void Transform::removeWatch(TransformWatch& w) {
  Transform* t = w.watched_;
  if (!t) return;
  for (TransformWatch** p = &t->watches_; *p; p = &(*p)->nextWatch_)
    if (*p == &w) {
      *p = w.nextWatch_;
      break;
    }
  w.watched_ = nullptr;
  w.nextWatch_ = nullptr;
  if (t->skeleton_ && !t->watches_) t->skeleton_->countWatched(-1);
}

void Transform::compose(const Transform* p) const {
  Mat4 local = glm::translate(Mat4(1.0f), localPos_) * glm::mat4_cast(localRot_) * glm::scale(Mat4(1.0f), localScale_);
  if (p) {
    world_ = p->localToWorld() * local;
    worldRot_ = glm::normalize(p->rotation() * localRot_);
  } else {
    world_ = local;
    worldRot_ = localRot_;
  }
}

void Transform::refresh() const {
  if (skeleton_) return skeleton_->update();
  if (!dirty_) return;
  compose(parent());
  dirty_ = false;
}

// Brought up to date first: a transform that has been read is clean, so the
// next move of it or of a parent reaches it and bumps its number.
unsigned Transform::version() const {
  refresh();
  return version_;
}

void Transform::setLocalPosition(const Vec3& p) { settle(); localPos_ = p; markDirty(); }
void Transform::setLocalRotation(const Quat& q) { settle(); localRot_ = glm::normalize(q); markDirty(); }
void Transform::setLocalScale(const Vec3& s) { settle(); localScale_ = s; markDirty(); }
bool Transform::setLocalPose(const Vec3* p, const Quat* q, const Vec3* s) {
  settle();
  bool changed = false;
  if (p && *p != localPos_) { localPos_ = *p; changed = true; }
  if (q) {
    const Quat n = glm::normalize(*q);
    if (n != localRot_) { localRot_ = n; changed = true; }
  }
  if (s && *s != localScale_) { localScale_ = *s; changed = true; }
  if (changed) markDirty();
  return changed;
}
Vec3 Transform::localEulerAngles() const { return toEuler(localRotation()); }
void Transform::setLocalEulerAngles(const Vec3& d) { setLocalRotation(fromEuler(d)); }

const Mat4& Transform::localToWorld() const { refresh(); return world_; }
Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Transform::position() const { return Vec3(localToWorld()[3]); }
Quat Transform::rotation() const { refresh(); return worldRot_; }
Vec3 Transform::lossyScale() const {
  const Mat4& m = localToWorld();
  return {length(Vec3(m[0])), length(Vec3(m[1])), length(Vec3(m[2]))};
}

void Transform::setPosition(const Vec3& p) {
  if (Transform* par = parent()) setLocalPosition(par->inverseTransformPoint(p));
  else setLocalPosition(p);
}
void Transform::setRotation(const Quat& q) {
  if (Transform* par = parent()) setLocalRotation(glm::inverse(par->rotation()) * q);
  else setLocalRotation(q);
}
void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) { setPosition(p); setRotation(q); }
Vec3 Transform::eulerAngles() const { return toEuler(rotation()); }
void Transform::setEulerAngles(const Vec3& d) { setRotation(fromEuler(d)); }

Vec3 Transform::forward() const { return rotation() * Vec3(0, 0, 1); }
Vec3 Transform::right() const { return rotation() * Vec3(1, 0, 0); }
Vec3 Transform::up() const { return rotation() * Vec3(0, 1, 0); }
void Transform::setForward(const Vec3& dir) { setRotation(lookRotation(dir, vec3::up)); }

void Transform::translate(const Vec3& d, bool worldSpace) {
  setPosition(position() + (worldSpace ? d : transformDirection(d)));
}
void Transform::rotate(const Vec3& e, bool worldSpace) {
  Quat q = fromEuler(e);
  if (worldSpace) setRotation(q * rotation());
  else setLocalRotation(localRotation() * q);
}
void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  Quat q = angleAxis(degrees, axis);
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}
void Transform::lookAt(const Vec3& p, const Vec3& worldUp) {
  Vec3 d = p - position();
  if (sqrLength(d) < 1e-12f) return;
  setRotation(lookRotation(d, worldUp));
}

Vec3 Transform::transformPoint(const Vec3& l) const { return Vec3(localToWorld() * Vec4(l, 1.0f)); }
Vec3 Transform::inverseTransformPoint(const Vec3& w) const { return Vec3(worldToLocal() * Vec4(w, 1.0f)); }
Vec3 Transform::transformDirection(const Vec3& l) const { return rotation() * l; }
Vec3 Transform::inverseTransformDirection(const Vec3& w) const { return glm::inverse(rotation()) * w; }

}  // namespace zv
