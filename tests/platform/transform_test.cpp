// Transforms in a hierarchy and the angle helpers the behaviours lean on:
// world values follow every parent change, reparenting keeps the world pose,
// Euler angles read back in [0, 360).
#include <gtest/gtest.h>

#include <vector>

#include "platform/math/math.hpp"
#include "platform/object/world.hpp"
#include "support/headless_fixture.hpp"

namespace {

using zv::Vec3;

void expectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class Transforms : public zvtest::HeadlessFixture {
 protected:
  Transforms() {}
  zv::World& w() { return engine->world(); }
};

TEST_F(Transforms, AChildsWorldPoseFollowsItsParents) {
  struct Case {
    const char* name;
    Vec3 parentPos, parentEuler, parentScale, childLocal, childWorld;
  };
  const Case cases[] = {
      {"moved parent", {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {0, 0, 1}, {1, 2, 4}},
      // +z forward, +x right, y up: a quarter turn about y takes forward to right.
      {"turned parent", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0, 1}, {1, 0, 0}},
      {"scaled parent", {0, 0, 0}, {0, 0, 0}, {2, 3, 4}, {1, 1, 1}, {2, 3, 4}},
      {"all three", {10, 0, 0}, {0, 180, 0}, {2, 2, 2}, {0, 1, 1}, {10, 2, -2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zv::GameObject& p = w().create(std::string("P") + c.name);
    zv::GameObject& k = w().create("K", &p);
    p.transform().setPosition(c.parentPos);
    p.transform().setEulerAngles(c.parentEuler);
    p.transform().setLocalScale(c.parentScale);
    k.transform().setLocalPosition(c.childLocal);
    expectNear(k.transform().position(), c.childWorld);
    expectNear(p.transform().inverseTransformPoint(k.transform().position()), c.childLocal);
  }
}

TEST_F(Transforms, MovingAParentAfterReadingTheChildMovesTheChild) {
  zv::GameObject& grand = w().create("G");
  zv::GameObject& parent = w().create("P", &grand);
  zv::GameObject& child = w().create("C", &parent);
  child.transform().setLocalPosition({0, 0, 1});
  expectNear(child.transform().position(), {0, 0, 1});  // cached now
  unsigned before = child.transform().version();
  grand.transform().setPosition({5, 0, 0});
  expectNear(child.transform().position(), {5, 0, 1});
  EXPECT_NE(child.transform().version(), before) << "colliders and renderers see the move";
  grand.transform().rotate({0, 90, 0});
  expectNear(child.transform().position(), {6, 0, 0});
  expectNear(child.transform().forward(), {1, 0, 0});
}

// A move stops at transforms that are already waiting for their parents; one
// read since the last move, even of the number alone, must not be missed.
TEST_F(Transforms, EveryMoveReachesTheChildrenReadSinceThePreviousOne) {
  zv::GameObject& grand = w().create("G");
  zv::GameObject& parent = w().create("P", &grand);
  zv::GameObject& a = w().create("A", &parent);
  zv::GameObject& b = w().create("B", &parent);
  a.transform().setLocalPosition({0, 0, 1});
  b.transform().setLocalPosition({0, 1, 0});
  grand.transform().setPosition({1, 0, 0});
  // Only the number is read, with the parents still waiting.
  const unsigned seen = a.transform().version();
  grand.transform().setPosition({2, 0, 0});
  EXPECT_NE(a.transform().version(), seen);
  // A read of one child leaves its sibling waiting; the next move reaches both.
  expectNear(a.transform().position(), {2, 0, 1});
  const unsigned seenA = a.transform().version();
  grand.transform().setPosition({3, 0, 0});
  parent.transform().setLocalPosition({0, 0, 5});
  EXPECT_NE(a.transform().version(), seenA);
  expectNear(a.transform().position(), {3, 0, 6});
  expectNear(b.transform().position(), {3, 1, 5});
  // A chain written root first, as a pose is, reads right at its tip.
  zv::GameObject* bone = &w().create("Root");
  zv::GameObject* tip = bone;
  for (int i = 0; i < 5; ++i) tip = &w().create("Bone", tip);
  for (zv::GameObject* g = tip; g; g = g->parent()) {
    expectNear(g->transform().position(), {0, 0, 0});
  }
  for (zv::GameObject* g = tip; g != bone; g = g->parent()) g->transform().setLocalPosition({0, 1, 0});
  bone->transform().setLocalEulerAngles({0, 0, 90});  // +y turns to -x
  expectNear(tip->transform().position(), {-5, 0, 0});
}

// What the physics world leans on to read only what moved: a watched
// transform goes on its world's list once however often it or a parent moves,
// comes back after the list is taken, and an object that goes away leaves an
// empty entry, never a dangling one.
TEST_F(Transforms, AWatchedTransformIsListedOnceForEveryMoveAbove) {
  struct Heard : zv::TransformWatch {
    int times = 0;
    void transformMoved() override { ++times; }
  };
  zv::GameObject& grand = w().create("G");
  zv::GameObject& parent = w().create("P", &grand);
  zv::GameObject& child = w().create("C", &parent);
  zv::GameObject& gone = w().create("Gone", &parent);
  Heard onChild, onGone;
  child.transform().addWatch(onChild);
  gone.transform().addWatch(onGone);
  std::vector<zv::Transform*> moved;
  auto take = [&] {
    w().takeMovedWatched(moved);
    for (zv::Transform* t : moved)
      if (t) t->tellWatches();
  };
  (void)child.transform().position();
  (void)gone.transform().position();
  grand.transform().setPosition({1, 0, 0});
  parent.transform().setLocalPosition({0, 1, 0});
  (void)grand.transform().position();  // a read of a parent between the moves
  grand.transform().setPosition({2, 0, 0});
  take();
  EXPECT_EQ(moved.size(), 2u);
  EXPECT_EQ(onChild.times, 1);
  expectNear(child.transform().position(), {2, 1, 0});
  (void)gone.transform().version();  // a watch reads what it was told of

  parent.transform().setLocalPosition({0, 2, 0});
  w().destroyImmediate(gone);
  w().runEndOfFrame(0.0);  // the object is freed
  take();
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(moved[0], &child.transform());
  EXPECT_EQ(moved[1], nullptr);
  EXPECT_EQ(onChild.times, 2);
  EXPECT_EQ(onGone.times, 1);
  EXPECT_EQ(onGone.watched(), nullptr);

  // An unwatched transform is never listed.
  child.transform().removeWatch(onChild);
  (void)child.transform().position();
  grand.transform().setPosition({3, 0, 0});
  take();
  EXPECT_TRUE(moved.empty());
}

TEST_F(Transforms, ReparentingKeepsTheWorldPoseUnlessToldOtherwise) {
  zv::GameObject& a = w().create("A");
  a.transform().setPosition({3, 0, 0});
  a.transform().setEulerAngles({0, 90, 0});
  zv::GameObject& b = w().create("B");
  b.transform().setPosition({0, 0, 5});
  b.setParent(&a);
  expectNear(b.transform().position(), {0, 0, 5});
  expectNear(b.transform().eulerAngles(), {0, 0, 0});
  b.setParent(nullptr, false);
  expectNear(b.transform().position(), b.transform().localPosition());
  b.setParent(&a, false);
  EXPECT_EQ(a.childCount(), 1u);
  zv::GameObject& c = w().create("C", &b);
  c.setParent(&c);
  a.setParent(&c);  // would make a cycle: refused
  EXPECT_EQ(a.parent(), nullptr);
  EXPECT_EQ(c.parent(), &b);
}

TEST(Angles, EulerAnglesReadBackInTheirRange) {
  struct Case {
    Vec3 in, out;
  };
  const Case cases[] = {
      {{0, -90, 0}, {0, 270, 0}},
      {{0, 450, 0}, {0, 90, 0}},
      {{30, 45, 10}, {30, 45, 10}},
      {{-30, 0, 0}, {330, 0, 0}},
  };
  for (const Case& c : cases) {
    Vec3 e = zv::toEuler(zv::fromEuler(c.in));
    expectNear(e, c.out);
  }
  struct Delta {
    float from, to, shortest;
  };
  const Delta deltas[] = {{10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {-720, 90, 90}, {90, 90, 0}};
  for (const Delta& d : deltas) EXPECT_NEAR(zv::deltaAngle(d.from, d.to), d.shortest, 1e-4f) << d.from << "->" << d.to;
  EXPECT_NEAR(zv::moveTowardsAngle(350, 10, 5), 355, 1e-4f);
  EXPECT_EQ(zv::moveTowards(0.0f, 1.0f, 5.0f), 1.0f) << "never overshoots";
  EXPECT_EQ(zv::repeat(-1.0f, 360.0f), 359.0f);
}

}  // namespace
