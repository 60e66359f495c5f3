// The bones of one figure kept as one unit: a top object (a person's
// Armature) and everything under it, in parent-before-child order. A write
// to the figure's root or to any bone marks the skeleton once, instead of
// walking twenty bone objects; the first read of any bone brings every bone
// that moved up to date in one pass down the list, with the same arithmetic
// as a lone transform, so game code, colliders and hit rules read exactly the
// values they always read. Each bone keeps its own version, bumped only when
// it or a bone above it moved. A written skeleton goes on its world's moved
// list once and hands over all its watched bones when the list is taken
// (World::takeMovedWatched); a watch then reads the version to tell.
//
// The skeleton holds while its shape holds: any change of parents in or into
// it (a bone moved elsewhere, an object made under a bone), a bone destroyed,
// or the figure handed to another world turns its bones back into ordinary
// transforms on the spot, with their poses as they were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zv {

class Transform;
class World;

// A pose worked out for a skeleton but not yet written into its bones (the
// pose mixer's, while nothing reads the figure). The skeleton calls
// writePose the moment anything could tell: the first read or write of any
// bone (local or world), a watch added to a bone, or a change of its shape.
// Only one pose waits on a skeleton at a time; a second one first writes the
// one before, so writes land in the order they were made.
class PendingPose {
 public:
  // The skeleton has already let go of the pose when these are called.
  virtual void writePose() = 0;
  virtual void dropPose() = 0;  // the bones are going away unread

 protected:
  PendingPose() = default;
  ~PendingPose() = default;
};

class Skeleton {
 public:
  // Makes `top` and everything under it one skeleton. Nothing happens when
  // `top` or an object under it already belongs to one.
  static void bind(Transform& top);
  // Turns the skeleton `member` belongs to (if any) back into lone
  // transforms. `quiet`: the objects are going away; poses are not worked out.
  static void unbind(Transform& member, bool quiet = false);

  size_t boneCount() const { return bones_.size(); }
  const Transform& top() const { return *bones_.front(); }
  // Never the same for two skeletons, however short-lived.
  std::uint64_t id() const { return id_; }
  // Some bone has a watch (a collider): its writes must reach the world now.
  bool watched() const { return watched_ > 0; }
  // A place in the life table (ref.hpp) whose number moves on when the
  // skeleton goes and whenever watched() turns: one who saw the number
  // still there knows, without reaching for the skeleton, that it lives
  // and is watched or not as it was.
  std::uint32_t lifeSlot() const { return life_; }
  std::uint32_t lifeGeneration() const { return lifeGen_; }

  // Leaves `p` to be written when the bones are next read or written; a
  // pose of another waiting is written first.
  void deferPose(PendingPose& p);
  // Takes `p` back (it writes itself now, or goes away) if it waits here.
  void cancelPose(PendingPose& p) {
    if (pending_ == &p) pending_ = nullptr;
  }
  // Writes a pose that waits, before a bone is read or written.
  void settle() {
    if (pending_) writePending();
  }

  Skeleton(const Skeleton&) = delete;
  Skeleton& operator=(const Skeleton&) = delete;
  ~Skeleton();

 private:
  friend class Transform;
  friend class World;
  Skeleton();
  void countWatched(int delta);  // a bone gained (+1) or lost (-1) its watches

  // The bone (or what it hangs from) was written.
  void touch(Transform& bone);
  // Works out the world pose of every bone that moved since the last pass.
  void update();
  // The watched bones, for the world's list of moved transforms.
  void collectMoved(std::vector<Transform*>& out);
  World& world() const;
  void writePending();

  std::vector<Transform*> bones_;           // parents before children; [0] owns this
  std::vector<int> parent_;                 // index of the parent bone, -1 for the top
  std::vector<uint8_t> moved_;              // moved in the last pass (scratch)
  bool stale_ = false;                      // some bone waits for the pass (a bone's
                                            // dirty_ says it was written since)
  int watched_ = 0;                         // bones with a watch
  // The bones with a watch, in bone order, found again after a bone gains
  // its first watch or loses its last: a moved skeleton hands them over
  // without reading the bones that have none.
  std::vector<Transform*> watchedBones_;
  bool watchedBonesStale_ = true;
  PendingPose* pending_ = nullptr;          // a pose not yet written (see PendingPose)
  std::uint64_t id_ = 0;
  std::uint32_t life_ = 0, lifeGen_ = 0;
  static constexpr unsigned kNotListed = ~0u;
  unsigned movedSlot_ = kNotListed;         // place on the world's list of moved skeletons
};

}  // namespace zv
