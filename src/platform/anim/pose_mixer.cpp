#include "platform/anim/pose_mixer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/object/game_object.hpp"
#include "platform/object/transform.hpp"

namespace zv {

float ClipLayer::normalizedTime() const {
  const float len = std::max(length(), 1e-3f);
  if (!clip) return 0.0f;
  if (clip->wrapMode == WrapMode::Once && finished) return 1.0f;
  if (!playing) return 0.0f;
  float n = time / len;
  if (!clip->loops()) n = std::min(n, 1.0f);
  return n;
}

void ClipLayer::restart() {
  time = 0.0f;
  weight = targetWeight = 1.0f;
  fadeRate = 0.0f;
  playing = true;
  stopWhenFaded = false;
  finished = false;
}

namespace {

// Events whose time lies in (from, to] of unwrapped clip time.
void collectEvents(const ClipLayer& l, float from, float to, std::vector<std::string>& fired) {
  const AnimClip& c = *l.clip;
  if (c.events.empty() || to <= from) return;
  const float len = std::max(c.length, 1e-3f);
  if (!c.loops()) {
    for (const auto& e : c.events)
      if (e.time > from && e.time <= to) fired.push_back(e.op);
    return;
  }
  // A loop passes each event once per round; a frame rarely spans more than one.
  const float firstRound = std::floor(from / len);
  const float lastRound = std::floor(to / len);
  for (float r = firstRound; r <= lastRound && r - firstRound < 8.0f; r += 1.0f)
    for (const auto& e : c.events) {
      float t = r * len + e.time;
      if (t > from && t <= to) fired.push_back(e.op);
    }
}

}  // namespace

void advanceLayer(ClipLayer& l, float dt, std::vector<std::string>* fired) {
  // A once clip that ran out still fades when a cross-fade leaves it.
  if (!layerAdvances(l)) return;
  if (dt > 0.0f) {
    if (l.playing) {
      const float before = l.time;
      l.time += dt * l.speed;
      if (fired) collectEvents(l, before, l.time, *fired);
    }
    if (l.fadeRate > 0.0f && l.weight != l.targetWeight)
      l.weight = moveTowards(l.weight, l.targetWeight, l.fadeRate * dt);
  }
  if (l.fadeRate <= 0.0f) l.weight = l.targetWeight;
  if (l.stopWhenFaded && l.weight <= 0.0f) {
    if (l.playing) l.time = 0.0f;
    l.playing = false;
    l.stopWhenFaded = false;
    l.weight = l.targetWeight = 0.0f;
    return;
  }
  if (l.playing && l.clip->wrapMode == WrapMode::Once && l.time >= l.clip->length) {
    l.playing = false;
    l.finished = true;
  }
}

PoseMixer::~PoseMixer() { settle(); }

int PoseMixer::slotFor(GameObject& root, const std::string& bone) {
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == bone) return static_cast<int>(i);
  GameObject* obj = bone.empty() ? &root : root.findDescendant(bone);
  if (!obj || !obj->alive()) return -1;
  Slot s;
  s.tr = &obj->transform();
  s.life = obj->lifeSlot();
  s.gen = obj->lifeGeneration();
  Rest r;
  r.pos = s.tr->localPosition();
  r.rot = s.tr->localRotation();
  r.scale = s.tr->localScale();
  const Skeleton* sk = s.tr->skeleton();
  if (slots_.empty()) {
    oneSkeleton_ = sk != nullptr;
    skeletonId_ = sk ? sk->id() : 0;
  } else if (!sk || sk->id() != skeletonId_) {
    oneSkeleton_ = false;
  }
  slots_.push_back(s);
  rests_.push_back(r);
  names_.push_back(bone);
  return static_cast<int>(slots_.size()) - 1;
}

void PoseMixer::bind(GameObject& root, ClipLayer& layer) {
  if (layer.bound || !layer.clip) return;
  layer.slots.clear();
  for (const auto& t : layer.clip->tracks) layer.slots.push_back(slotFor(root, t.bone));
  layer.bound = true;
}

void PoseMixer::reset() {
  settle();
  slots_.clear();
  rests_.clear();
  names_.clear();
  skeleton_ = nullptr;
  oneSkeleton_ = false;
  skeletonId_ = 0;
}

void PoseMixer::settle() {
  if (!waitingOn_) return;
  waitingOn_->cancelPose(*this);
  writePose();
}

void PoseMixer::writePose() {
  waitingOn_ = nullptr;
  LayerPoses poses;
  poses.swap(waiting_);
  write(*waitingLayers_, poses);
  poses.clear();
  if (waiting_.empty()) waiting_.swap(poses);  // keeps the buffer
}

void PoseMixer::dropPose() {
  waitingOn_ = nullptr;
  waiting_.clear();
}

Skeleton* PoseMixer::lazySkeleton() {
  if (!oneSkeleton_ || slots_.empty()) return nullptr;
  if (skeleton_ && LifeTable::generation(skeletonLife_) == skeletonGen_) return skeletonLazy_ ? skeleton_ : nullptr;
  skeleton_ = nullptr;
  // Skeletons only ever come apart whole, and a bone destroyed takes its
  // skeleton with it: the first bone still in the skeleton bound with the
  // slots means every slot's bone is.
  const Slot& first = slots_.front();
  if (LifeTable::generation(first.life) != first.gen) return nullptr;
  Skeleton* sk = first.tr->skeleton();
  if (!sk || sk->id() != skeletonId_) {
    oneSkeleton_ = false;  // that skeleton is gone; its bones stay lone
    return nullptr;
  }
  skeleton_ = sk;
  skeletonLife_ = sk->lifeSlot();
  skeletonGen_ = sk->lifeGeneration();
  skeletonLazy_ = !sk->watched();
  return skeletonLazy_ ? sk : nullptr;
}

void PoseMixer::apply(GameObject& root, ClipLayers& layers) {
  // Bound first (binding reads rest poses, which writes a waiting pose).
  next_.clear();
  bool any = false;
  for (size_t i = 0; i < layers.size(); ++i) {
    ClipLayer& l = layers[i];
    if (!l.clip || l.weight <= 0.0f) continue;
    // A once clip that ran out is no longer playing but still shows its last
    // frame while it weighs something (a cross-fade away from it).
    if (!l.playing && !l.finished) continue;
    bind(root, l);
    next_.push_back({i, l.clip->localTime(l.time), l.weight});
    if (!any) {
      const size_t n = std::min(l.slots.size(), l.clip->tracks.size());
      for (size_t k = 0; k < n && !any; ++k) any = l.slots[k] >= 0;
    }
  }
  // Nothing to write: whatever waits still stands.
  if (!any) return;
  if (Skeleton* sk = lazySkeleton()) {
    if (waitingOn_) {
      // A waiting pose is written over whole when every layer it had is in
      // this one too (a layer's tracks reach the same bones each time).
      bool covered = waitingLayers_ == &layers;
      for (size_t i = 0; covered && i < waiting_.size(); ++i) {
        bool found = false;
        for (const LayerPose& p : next_) found = found || p.layer == waiting_[i].layer;
        covered = found;
      }
      if (!covered) settle();
    }
    waiting_.swap(next_);
    waitingLayers_ = &layers;
    if (!waitingOn_) {
      sk->deferPose(*this);
      waitingOn_ = sk;
    }
    return;
  }
  settle();
  write(layers, next_);
}

namespace {

// One bone's sums over the layers of a write. Every mixer sums into the same
// few hundred bytes, which stay at hand from one figure to the next.
struct BoneSum {
  Vec3 pos{0.0f};
  float wPos = 0.0f;
  Vec4 rot{0.0f};
  float wRot = 0.0f;
  Vec3 scale{0.0f};
  float wScale = 0.0f;
};

thread_local std::vector<BoneSum> tSums;
thread_local int tWriting = 0;  // writes under way: a bone written may first write a pose left on its skeleton

struct Writing {
  Writing() { ++tWriting; }
  ~Writing() { --tWriting; }
};

}  // namespace

void PoseMixer::write(const ClipLayers& layers, const LayerPoses& poses) {
  // The bones lie all over the heap; asking for them now lets the sampling
  // below hide the wait instead of every write stalling on its bone.
  // What a write reads of a bone lies in its first 64 bytes, which may
  // straddle two lines.
  for (const auto& s : slots_) {
    __builtin_prefetch(s.tr, 1);
    __builtin_prefetch(reinterpret_cast<const char*>(s.tr) + 63, 1);
  }
  // A write that another one's bone set going sums on its own.
  std::vector<BoneSum> own;
  std::vector<BoneSum>& sums = tWriting > 0 ? own : tSums;
  const Writing writing;
  sums.assign(slots_.size(), BoneSum{});
  for (const LayerPose& lp : poses) {
    const ClipLayer& l = layers[lp.layer];
    const AnimClip& clip = *l.clip;
    const float t = lp.time;
    const float w = lp.weight;
    const size_t n = std::min(l.slots.size(), clip.tracks.size());
    for (size_t i = 0; i < n; ++i) {
      if (l.slots[i] < 0) continue;
      BoneSum& s = sums[static_cast<size_t>(l.slots[i])];
      const BoneTrack& tk = clip.tracks[i];
      if (!tk.position.empty()) { s.pos += clipcurve::sampleVec(tk.position, t) * w; s.wPos += w; }
      if (!tk.scale.empty()) { s.scale += clipcurve::sampleVec(tk.scale, t) * w; s.wScale += w; }
      if (!tk.rotation.empty()) {
        const Quat r = clipcurve::sampleQuat(tk.rotation, t);
        Vec4 q(r.x, r.y, r.z, r.w);
        if (s.wRot > 0.0f && glm::dot(s.rot, q) < 0.0f) q = -q;
        s.rot += q * w;
        s.wRot += w;
      }
    }
  }
  // Slot order, as the bones were first bound: the writes reach the world in
  // the same order whichever layers weigh in. Every layer weighs above 0, so
  // a bone no layer reached has nothing but zero weights.
  for (size_t k = 0; k < slots_.size(); ++k) {
    const BoneSum& s = sums[k];
    if (!(s.wPos > 0.0f || s.wRot > 0.0f || s.wScale > 0.0f)) continue;
    const Slot& slot = slots_[k];
    if (LifeTable::generation(slot.life) != slot.gen) continue;
    const Rest& rest = rests_[k];
    Vec3 p, sc;
    Quat q;
    const Vec3* pp = nullptr;
    const Quat* pq = nullptr;
    const Vec3* ps = nullptr;
    if (s.wPos > 0.0f) {
      p = s.wPos >= 1.0f ? s.pos / s.wPos : s.pos + rest.pos * (1.0f - s.wPos);
      pp = &p;
    }
    if (s.wScale > 0.0f) {
      sc = s.wScale >= 1.0f ? s.scale / s.wScale : s.scale + rest.scale * (1.0f - s.wScale);
      ps = &sc;
    }
    if (s.wRot > 0.0f) {
      Vec4 acc = s.rot;
      if (s.wRot < 1.0f) {
        Vec4 r(rest.rot.x, rest.rot.y, rest.rot.z, rest.rot.w);
        if (glm::dot(acc, r) < 0.0f) r = -r;
        acc += r * (1.0f - s.wRot);
      }
      float len = glm::length(acc);
      if (len > 1e-6f) {
        acc /= len;
        q = Quat(acc.w, acc.x, acc.y, acc.z);
        pq = &q;
      }
    }
    if (pp || pq || ps) slot.tr->setLocalPose(pp, pq, ps);
  }
}

}  // namespace zv
