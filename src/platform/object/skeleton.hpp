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

  Skeleton(const Skeleton&) = delete;
  Skeleton& operator=(const Skeleton&) = delete;

 private:
  friend class Transform;
  friend class World;
  Skeleton() = default;

  // The bone (or what it hangs from) was written.
  void touch(Transform& bone);
  // Works out the world pose of every bone that moved since the last pass.
  void update();
  // The watched bones, for the world's list of moved transforms.
  void collectMoved(std::vector<Transform*>& out);
  World& world() const;

  std::vector<Transform*> bones_;           // parents before children; [0] owns this
  std::vector<int> parent_;                 // index of the parent bone, -1 for the top
  std::vector<uint8_t> moved_;              // moved in the last pass (scratch)
  bool stale_ = false;                      // some bone waits for the pass (a bone's
                                            // dirty_ says it was written since)
  int watched_ = 0;                         // bones with a watch
  static constexpr unsigned kNotListed = ~0u;
  unsigned movedSlot_ = kNotListed;         // place on the world's list of moved skeletons
};

}  // namespace zv
