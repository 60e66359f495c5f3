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
  std::vector<int> slots;     // per track: the mixer's bone slot, -1 unbound
  bool bound = false;

  float length() const { return clip ? clip->length : 0.0f; }
  // 0..1 over a once clip (held at 1 once it has run out); loops keep counting.
  float normalizedTime() const;
  // Starts from the top at full weight.
  void restart();
};

class PoseMixer {
 public:
  // Resolves the layer's bone names under `root` (once per layer).
  void bind(GameObject& root, ClipLayer& layer);
  // Writes the blend of every layer with a weight above 0.
  void apply(GameObject& root, std::vector<ClipLayer>& layers);
  // Forgets bindings and rest poses (bones were rebuilt).
  void reset();
  size_t boneCount() const { return slots_.size(); }

 private:
  struct Slot {
    std::string bone;
    // The bone's transform, good while the bone object's life slot still
    // holds the generation it had when bound (as a Ref would check).
    Transform* tr = nullptr;
    std::uint32_t life = 0, gen = 0;
    Vec3 restPos{0.0f};
    Quat restRot{1, 0, 0, 0};
    Vec3 restScale{1.0f};
    // Sums of this apply's samples; only good while `pass` is the mixer's.
    unsigned pass = 0;
    Vec3 accPos{0.0f};
    Vec4 accRot{0.0f};
    Vec3 accScale{0.0f};
    float wPos = 0.0f, wRot = 0.0f, wScale = 0.0f;
  };
  int slotFor(GameObject& root, const std::string& bone);
  std::vector<Slot> slots_;
  unsigned pass_ = 0;  // numbers the applies: a slot no layer reaches is not cleared
};

// Advances a layer by `dt` clip seconds (after the speeds): time, fades,
// the end of a once clip. Events passed on the way are appended to `fired`.
void advanceLayer(ClipLayer& layer, float dt, std::vector<std::string>* fired);

}  // namespace zv
