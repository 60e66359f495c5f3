// One broadphase entry for all the parts of an articulated figure (a
// walker's head, chest and limbs on its bones): the parts themselves stay out
// of the broadphase, so a crowd of sixteen-part people costs Bullet one box
// per person to sort and pair, not sixteen. Whatever meets the figure's box
// (a ray, a sweep, an overlap probe, a trigger, a body) is then tested against
// each part with exactly the test it would have had as an object of its own,
// on the same shape in the same pose, so every hit, contact and trigger event
// is the part's as before. (Bullet's own swept clamp of a fast solid body
// does not look behind the box; the game's fast bodies are triggers, whose
// sweeps are ours and do.) Only this folder includes it (it brings in Bullet).
#pragma once

#include <btBulletCollisionCommon.h>

#include <vector>

namespace zv {

struct ColliderBinding;
class GameObject;

namespace phys {

struct FigureProxy;

// The figure's box in the broadphase: the union of its parts' boxes, as
// worked out after each sync (the object itself stays at the origin).
class PartsBoundsShape : public btEmptyShape {
 public:
  btVector3 lo{0, 0, 0}, hi{0, 0, 0};
  void getAabb(const btTransform&, btVector3& aabbMin, btVector3& aabbMax) const override {
    aabbMin = lo;
    aabbMax = hi;
  }
};

// Kept in a broadphase pair of a figure and another object: Bullet's own
// near-phase algorithm for each part that pair reaches, as the part's own
// pair would keep it. Freed with the pair; a part that leaves the figure
// takes its algorithm (and its contact manifold) with it.
class FigurePairAlgorithm : public btCollisionAlgorithm {
 public:
  FigurePairAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, FigureProxy& figure);
  ~FigurePairAlgorithm() override;
  FigurePairAlgorithm(const FigurePairAlgorithm&) = delete;
  FigurePairAlgorithm& operator=(const FigurePairAlgorithm&) = delete;

  // The near phase runs through the parts (trigger_events.cpp), not here.
  void processCollision(const btCollisionObjectWrapper*, const btCollisionObjectWrapper*, const btDispatcherInfo&,
                        btManifoldResult*) override {}
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }
  void getAllContactManifolds(btManifoldArray& manifolds) override;

  // What the pair keeps for one part: its algorithm, and the answers of the
  // pair rules for it, which hold while no body comes or goes, the part has
  // not started to move and the other object keeps its group and flags (any
  // other change places the part or the object anew).
  struct Part {
    btCollisionAlgorithm* algorithm = nullptr;
    unsigned epoch = 0;  // the world's body count of changes they were found for; 0: none
    int otherGroup = 0;
    int otherFlags = 0;
    bool moved = false;
    bool wants = false;       // the part would have had a pair of its own
    signed char counts = -1;  // may raise trigger events: -1 not asked yet, 0 or 1
  };
  // Slots for every part of the figure (pointers into them hold until the
  // figure's parts change).
  void fit(size_t parts) {
    if (children_.size() < parts) children_.resize(parts);
  }
  Part& part(size_t i) { return children_[i]; }
  void drop(size_t i);  // frees the part's algorithm, if any
  // The part in slot `i` left; the last part (slot `last`) takes its place.
  void partLeft(size_t i, size_t last);

 private:
  FigureProxy* figure_;
  std::vector<Part> children_;  // by the parts' slots
};

struct FigureProxy {
  const GameObject* top = nullptr;  // the top of the figure's object tree
  std::vector<ColliderBinding*> parts;
  // Each part's box (shape box grown by the contact threshold, as Bullet
  // grows an object's), by the part's slot.
  std::vector<btVector3> lo, hi;
  // By slot: the part's box was worked out as its pose was set, since the
  // figure's box was last worked out (so the next refresh need not read the
  // part's object again).
  std::vector<unsigned char> boxSet;
  PartsBoundsShape shape;
  btCollisionObject object;
  bool inWorld = false;
  bool moving = false;  // a part has moved: the figure pairs as a moving object
  bool dirty = true;    // a part moved or came or went since the box was worked out
  int queueSlot = -1;   // place on the world's list of figures to refresh, or -1
  std::vector<FigurePairAlgorithm*> pairs;  // live pair algorithms, for parts that leave

  FigureProxy();
  FigureProxy(const FigureProxy&) = delete;
  FigureProxy& operator=(const FigureProxy&) = delete;

  // Works out the box of the part in `slot` from its object's pose now.
  void partBox(size_t slot);
  // Works the parts' boxes (those not set since) and their union out again.
  void refreshBounds();
  static FigureProxy* of(const btCollisionObject* o) { return static_cast<FigureProxy*>(o->getUserPointer()); }
};

// Whether a part's box may meet the segment from-to (the broadphase's own
// slab test on the part's box; conservative).
bool segmentMeetsBox(const btVector3& from, const btVector3& to, const btVector3& lo, const btVector3& hi);

}  // namespace phys
}  // namespace zv
