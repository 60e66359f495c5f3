// Position, rotation and scale of a scene object, local to its parent and in
// the world. World values are derived on demand and cached until the object
// or one of its parents moves.
#pragma once

#include <memory>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/object/skeleton.hpp"

namespace zv {

class GameObject;
class Skeleton;
class Transform;

// Hears when the world pose of a transform may have changed (it, or one of
// its parents, was written or moved to other parents). The physics world
// keeps one per collider, so a step reads only the colliders that moved and
// never visits the level's standing geometry. A write only notes the
// transform on its World's list (World::takeMovedWatched); the watches hear
// of it when the list's reader hands it on, so a walker's write does not
// reach into the physics world's records for every limb it moves.
class TransformWatch {
 public:
  virtual void transformMoved() = 0;
  const Transform* watched() const { return watched_; }

 protected:
  TransformWatch() = default;
  TransformWatch(const TransformWatch&) = delete;
  TransformWatch& operator=(const TransformWatch&) = delete;
  ~TransformWatch();

 private:
  friend class Transform;
  Transform* watched_ = nullptr;
  TransformWatch* nextWatch_ = nullptr;
};

class Transform {
 public:
  explicit Transform(GameObject& owner);
  ~Transform();
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }
  Transform* parent() const;

  // Local to the parent (or the world for a root object).
  const Vec3& localPosition() const { settle(); return localPos_; }
  const Quat& localRotation() const { settle(); return localRot_; }
  const Vec3& localScale() const { settle(); return localScale_; }
  void setLocalPosition(const Vec3& p);
  void setLocalRotation(const Quat& q);
  void setLocalScale(const Vec3& s);
  // Writes the parts given (null: left alone) that differ from the local
  // pose, the rotation normalized as setLocalRotation stores it, and marks
  // the transform once for all of them. Nothing is marked when every part
  // given already holds its value. True when something changed.
  bool setLocalPose(const Vec3* p, const Quat* q, const Vec3* s);
  Vec3 localEulerAngles() const;  // degrees in [0, 360)
  void setLocalEulerAngles(const Vec3& degrees);

  // World space.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  void setPositionAndRotation(const Vec3& p, const Quat& q);
  Vec3 eulerAngles() const;  // degrees in [0, 360)
  void setEulerAngles(const Vec3& degrees);

  Vec3 forward() const;  // +z of this object in world space
  Vec3 right() const;    // +x
  Vec3 up() const;       // +y
  void setForward(const Vec3& dir);

  void translate(const Vec3& delta, bool worldSpace = false);
  void rotate(const Vec3& eulerDegrees, bool worldSpace = false);
  void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
  void lookAt(const Vec3& worldPoint, const Vec3& worldUp = vec3::up);
  void lookAt(const Transform& target, const Vec3& worldUp = vec3::up) { lookAt(target.position(), worldUp); }

  Vec3 transformPoint(const Vec3& local) const;
  Vec3 inverseTransformPoint(const Vec3& world) const;
  Vec3 transformDirection(const Vec3& local) const;  // rotation only
  Vec3 inverseTransformDirection(const Vec3& world) const;
  const Mat4& localToWorld() const;
  Mat4 worldToLocal() const;

  // Changes with every change of this transform or a parent since it was
  // last read: lets colliders and renderers notice that code moved the object.
  unsigned version() const;

  // A watch hears of every change of the version from now on; one watch
  // watches one transform at a time (adding it here takes it off another).
  void addWatch(TransformWatch& w);
  static void removeWatch(TransformWatch& w);
  // Tells every watch of this transform that it moved.
  void tellWatches();
  // tellWatches() for each of `moved` in turn (null entries left out): the
  // thousands of limbs a crowd moves each step, each watch asked for while
  // the ones before it are told.
  static void tellWatches(const std::vector<Transform*>& moved);

  // The skeleton this transform is a bone of (see skeleton.hpp), or null.
  const Skeleton* skeleton() const { return skeleton_; }
  Skeleton* skeleton() { return skeleton_; }

 private:
  friend class GameObject;
  friend class Skeleton;
  void markDirty();
  // A bone's skeleton may hold a pose not yet written (skeleton.hpp): every
  // read and write of the local pose comes here first; world reads go
  // through the skeleton's pass, which does the same.
  void settle() const {
    if (skeleton_) skeleton_->settle();
  }
  void refresh() const;
  // The world pose from the parent's (null: a root), as every read works it out.
  void compose(const Transform* parent) const;

  // What a pose write reads and marks comes first, in one cache line from
  // the start of the transform: a crowd's thousands of bones are each written
  // every frame, one miss apiece.
  GameObject& owner_;
  // A bone of a skeleton: dirty_ then says the bone was written since the
  // skeleton's last pass, which works out every bone below it too. The
  // skeleton's top bone owns it.
  Skeleton* skeleton_ = nullptr;
  Vec3 localPos_{0.0f};
  Quat localRot_{1, 0, 0, 0};
  Vec3 localScale_{1.0f};
  mutable bool dirty_ = true;
  int bone_ = -1;
  mutable Mat4 world_{1.0f};
  mutable Quat worldRot_{1, 0, 0, 0};
  mutable unsigned version_ = 1;
  TransformWatch* watches_ = nullptr;
  friend class World;
  static constexpr unsigned kNotListed = ~0u;
  unsigned movedSlot_ = kNotListed;  // place on the World's list of watched transforms that moved
  std::unique_ptr<Skeleton> ownedSkeleton_;
};

}  // namespace zv
