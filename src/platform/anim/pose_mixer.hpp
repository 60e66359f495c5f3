// The shared inside of the two players: clip layers with their time and
// weight, and a mixer that binds the layers' tracks to bone objects by name
// and writes the weighted blend of their samples into the bones' local
// transforms. A bone whose layers weigh less than 1 in total is blended
// with its rest pose (the pose it had when first bound) for the remainder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/anim/anim_clip.hpp"
#include "platform/object/ref.hpp"
#include "platform/object/skeleton.hpp"

namespace zv {

class GameObject;
class Transform;

struct ClipLayer {
  std::string name;
  AnimClipRef clip;
  float time = 0.0f;          // clip seconds since it started, not wrapped
  float speed = 1.0f;
  float weight = 0.0f;
  float targetWeight = 0.0f;
  float fadeRate = 0.0f;      // weight per clip-player second; 0 jumps at once
  bool playing = false;
  bool stopWhenFaded = false; // fading out: stops when the weight reaches 0
  bool finished = false;      // a once clip that ran to its end
  std::vector<int, PoolAllocator<int>> slots;  // per track: the mixer's bone slot, -1 unbound
  bool bound = false;

  float length() const { return clip ? clip->length : 0.0f; }
  // 0..1 over a once clip (held at 1 once it has run out); loops keep counting.
  float normalizedTime() const;
  // Starts from the top at full weight.
  void restart();
};

// A player's layers, one per clip or state. Like their bindings, held in
// the object pool: a crowd's players go with the crowd, all at once.
using ClipLayers = std::vector<ClipLayer, PoolAllocator<ClipLayer>>;

// A figure that nothing reads (its bones are one skeleton without watched
// bones, and no one asks for a bone) does not have its pose written each
// frame: the mixer keeps the layers' times and weights of its last apply and
// leaves them with the skeleton, which has the pose written, with the same
// arithmetic, the moment a bone is read or written (skeleton.hpp). A newer
// apply that covers every layer of the waiting one replaces it unwritten;
// otherwise the older pose is written first. The layers' clips and bindings
// must hold while a pose waits: whoever changes them calls settle() first.
class PoseMixer : private PendingPose {
 public:
  PoseMixer() = default;
  PoseMixer(const PoseMixer&) = delete;
  PoseMixer& operator=(const PoseMixer&) = delete;
  ~PoseMixer();

  // Resolves the layer's bone names under `root` (once per layer).
  void bind(GameObject& root, ClipLayer& layer);
  // Poses the blend of every layer with a weight above 0 (written now, or
  // left for the first read as above).
  void apply(GameObject& root, ClipLayers& layers);
  // Writes a pose that waits, now.
  void settle();
  // Forgets bindings and rest poses (bones were rebuilt).
  void reset();
  size_t boneCount() const { return slots_.size(); }
  bool posePending() const { return waitingOn_ != nullptr; }

 private:
  // What a write reads of each bone, side by side: a crowd's thousand
  // mixers each walk their slots every frame, and a slot that carried its
  // name and sums as well spread one figure's bones over fifty cache lines.
  struct Slot {
    // The bone's transform, good while the bone object's life slot still
    // holds the generation it had when bound (as a Ref would check).
    Transform* tr = nullptr;
    std::uint32_t life = 0, gen = 0;
  };
  // The pose a bone had when first bound; only read for a blend that
  // weighs less than 1.
  struct Rest {
    Vec3 pos{0.0f};
    Quat rot{1, 0, 0, 0};
    Vec3 scale{1.0f};
  };
  // A layer as one apply saw it.
  struct LayerPose {
    size_t layer;
    float time;  // within the clip
    float weight;
  };
  using LayerPoses = std::vector<LayerPose, PoolAllocator<LayerPose>>;
  int slotFor(GameObject& root, const std::string& bone);
  // The skeleton to leave the pose with, or null when it must be written now.
  Skeleton* lazySkeleton();
  void write(const ClipLayers& layers, const LayerPoses& poses);
  void writePose() override;
  void dropPose() override;

  std::vector<Slot, PoolAllocator<Slot>> slots_;
  std::vector<Rest, PoolAllocator<Rest>> rests_;               // by slot
  std::vector<std::string, PoolAllocator<std::string>> names_;  // by slot: the bones' names
  // Every slot is a bone of the skeleton numbered skeletonId_ (while it lasts).
  bool oneSkeleton_ = false;
  std::uint64_t skeletonId_ = 0;
  // The skeleton last found, and whether it could wait, good while its life
  // number holds (it moves on when the skeleton goes or its watches turn).
  Skeleton* skeleton_ = nullptr;
  std::uint32_t skeletonLife_ = 0, skeletonGen_ = 0;
  bool skeletonLazy_ = false;
  LayerPoses next_;     // this apply's layers (scratch)
  LayerPoses waiting_;  // the pose left with waitingOn_
  const ClipLayers* waitingLayers_ = nullptr;
  Skeleton* waitingOn_ = nullptr;
};

// Advances a layer by `dt` clip seconds (after the speeds): time, fades,
// the end of a once clip. Events passed on the way are appended to `fired`.
void advanceLayer(ClipLayer& layer, float dt, std::vector<std::string>* fired);
// Whether advanceLayer has anything to do: a player with a dozen states
// passes over the idle ones without a call each.
inline bool layerAdvances(const ClipLayer& l) {
  return l.clip && (l.playing || (l.finished && l.weight > 0.0f));
}

}  // namespace zv
