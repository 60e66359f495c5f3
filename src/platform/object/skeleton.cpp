#include "platform/object/skeleton.hpp"

#include "platform/object/game_object.hpp"
#include "platform/object/ref.hpp"
#include "platform/object/world.hpp"

namespace zv {

extern unsigned gTransformVersion;  // transform.cpp

namespace {

bool anyBound(const GameObject& g) {
  if (g.transform().skeleton()) return true;
  for (const GameObject* c : g.children())
    if (anyBound(*c)) return true;
  return false;
}

}  // namespace

Skeleton::Skeleton() : life_(LifeTable::take()), lifeGen_(LifeTable::generation(life_)) {}

Skeleton::~Skeleton() { LifeTable::retire(life_); }

void Skeleton::countWatched(int delta) {
  const bool before = watched_ > 0;
  watched_ += delta;
  watchedBonesStale_ = true;
  if ((watched_ > 0) == before) return;
  LifeTable::retire(life_);
  life_ = LifeTable::take();
  lifeGen_ = LifeTable::generation(life_);
}

void Skeleton::bind(Transform& top) {
  if (anyBound(top.gameObject())) return;
  static std::uint64_t lastId = 0;
  std::unique_ptr<Skeleton> owned(new Skeleton());
  Skeleton& s = *owned;
  s.id_ = ++lastId;
  // Parents before children: each bone's parent is already in the list.
  std::vector<Transform*>& bones = s.bones_;
  bones.push_back(&top);
  s.parent_.push_back(-1);
  for (size_t i = 0; i < bones.size(); ++i)
    for (GameObject* c : bones[i]->gameObject().children()) {
      bones.push_back(&c->transform());
      s.parent_.push_back(static_cast<int>(i));
    }
  const size_t n = bones.size();
  s.moved_.assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    Transform& t = *bones[i];
    t.skeleton_ = &s;
    t.bone_ = static_cast<int>(i);
    if (t.watches_) ++s.watched_;
    // A bone waiting for its parents is worked out at the first pass (and,
    // as a lone transform that waits, is not listed as moved again for it).
    if (t.dirty_) s.stale_ = true;
  }
  top.ownedSkeleton_ = std::move(owned);
}

void Skeleton::unbind(Transform& member, bool quiet) {
  Skeleton* s = member.skeleton_;
  if (!s) return;
  World& w = s->world();
  // A pose still waiting goes in first, as if written when it was made;
  // bones going away unread drop it.
  if (PendingPose* p = s->pending_) {
    s->pending_ = nullptr;
    if (quiet) p->dropPose();
    else p->writePose();
  }
  if (!quiet) {
    // Poses as they are now; a skeleton listed as moved hands its watched
    // bones to the world's list one by one.
    s->update();
    if (s->movedSlot_ != kNotListed)
      for (Transform* t : s->bones_)
        if (t->watches_ && t->movedSlot_ == Transform::kNotListed) w.noteMoved(*t);
  }
  if (s->movedSlot_ != kNotListed) w.forgetMovedSkeleton(*s);
  for (Transform* t : s->bones_) {
    t->skeleton_ = nullptr;
    t->bone_ = -1;
    // Unworked poses wait as a lone transform's do: the bone and all below.
    if (quiet) t->dirty_ = true;
  }
  // Last: this lets go of the skeleton itself.
  s->bones_.front()->ownedSkeleton_.reset();
}

World& Skeleton::world() const { return bones_.front()->gameObject().world(); }

void Skeleton::touch(Transform& bone) {
  // A bone's own flag says it was written since the last pass; a pose of
  // twenty writes reads the skeleton only for the first.
  if (bone.dirty_) return;
  bone.dirty_ = true;
  if (stale_) return;
  stale_ = true;
  if (watched_ > 0 && movedSlot_ == kNotListed) world().noteMovedSkeleton(*this);
}

void Skeleton::deferPose(PendingPose& p) {
  if (pending_ == &p) return;
  settle();
  pending_ = &p;
}

void Skeleton::writePending() {
  PendingPose* p = pending_;
  pending_ = nullptr;
  p->writePose();
}

void Skeleton::update() {
  settle();
  if (!stale_) return;
  stale_ = false;
  const size_t n = bones_.size();
  for (size_t i = 0; i < n; ++i) {
    const int p = parent_[i];
    Transform& t = *bones_[i];
    const bool hit = t.dirty_ || (p >= 0 && moved_[static_cast<size_t>(p)]);
    t.dirty_ = false;
    moved_[i] = hit;
    if (!hit) continue;
    t.version_ = ++gTransformVersion;
    t.compose(p >= 0 ? bones_[static_cast<size_t>(p)] : t.parent());
  }
}

// Every watched bone, not only those below the bones written: the pass is
// left to the first read, which a watch makes of each bone it is told of
// (reading the bones of one figure one after the other, while they are near
// at hand), and a bone that did not move reads its old version.
void Skeleton::collectMoved(std::vector<Transform*>& out) {
  if (watchedBonesStale_) {
    watchedBonesStale_ = false;
    watchedBones_.clear();
    for (Transform* t : bones_)
      if (t->watches_) watchedBones_.push_back(t);
  }
  out.insert(out.end(), watchedBones_.begin(), watchedBones_.end());
}

}  // namespace zv
