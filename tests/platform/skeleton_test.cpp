// A skeleton's bones against the same tree of lone transforms, step by step:
// the same world matrices to the bit, a version that changes exactly when a
// lone transform's does, every watched bone that moved listed as moved, and
// a skeleton that turns back into lone transforms whenever its shape changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/object/skeleton.hpp"
#include "platform/object/world.hpp"
#include "support/headless_fixture.hpp"

namespace {

using zv::GameObject;
using zv::Quat;
using zv::Vec3;

struct Heard : zv::TransformWatch {
  void transformMoved() override {}
};

// Root / Top / {Arm / Hand, Leg}, the Hand and the Leg watched.
struct Figure {
  std::vector<GameObject*> nodes;  // Root, Top, Arm, Hand, Leg
  std::vector<unsigned> seen;      // versions at the last look
  Heard onHand, onLeg;

  Figure(zv::World& w, const std::string& name) {
    GameObject& root = w.create(name);
    GameObject& top = w.create("Top", &root);
    GameObject& arm = w.create("Arm", &top);
    GameObject& hand = w.create("Hand", &arm);
    GameObject& leg = w.create("Leg", &top);
    nodes = {&root, &top, &arm, &hand, &leg};
    arm.transform().setLocalPosition({0.3f, 1.4f, 0.0f});
    hand.transform().setLocalPosition({0.0f, -0.3f, 0.0f});
    leg.transform().setLocalPosition({-0.1f, 0.9f, 0.0f});
    top.transform().setLocalScale(Vec3(1.1f));
    hand.transform().addWatch(onHand);
    leg.transform().addWatch(onLeg);
    seen.assign(nodes.size(), 0);
  }
  zv::Transform& t(size_t i) { return nodes[i]->transform(); }
};

class Skeletons : public zvtest::HeadlessFixture {
 protected:
  zv::World& w() { return engine->world(); }

  // Takes the world's list once: every watched node of the lone figure that
  // is on it is on it for the skeleton too. (A skeleton hands over all its
  // watched bones; those that did not move keep their version, which
  // compare() checks.)
  void expectListed(Figure& lone, Figure& bound, const std::string& when) {
    std::vector<zv::Transform*> moved;
    w().takeMovedWatched(moved);
    auto listed = [&](zv::Transform& t) { return std::find(moved.begin(), moved.end(), &t) != moved.end(); };
    for (size_t i = 0; i < lone.nodes.size(); ++i)
      if (listed(lone.t(i))) {
        EXPECT_TRUE(listed(bound.t(i))) << when << ": node " << i;
      }
  }

  // Reads every node of both; the poses must agree to the bit and each
  // version must have changed in both or in neither.
  void compare(Figure& lone, Figure& bound, const std::string& when) {
    for (size_t i = 0; i < lone.nodes.size(); ++i) {
      if (lone.nodes[i]->destroyed()) continue;
      const zv::Mat4& a = lone.t(i).localToWorld();
      const zv::Mat4& b = bound.t(i).localToWorld();
      EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << when << ": node " << i;
      const Quat qa = lone.t(i).rotation(), qb = bound.t(i).rotation();
      EXPECT_EQ(std::memcmp(&qa, &qb, sizeof qa), 0) << when << ": node " << i;
      const unsigned va = lone.t(i).version(), vb = bound.t(i).version();
      EXPECT_EQ(va != lone.seen[i], vb != bound.seen[i]) << when << ": version of node " << i;
      lone.seen[i] = va;
      bound.seen[i] = vb;
    }
  }
};

TEST_F(Skeletons, BonesReadAsLoneTransformsDo) {
  Figure lone(w(), "Lone");
  Figure bound(w(), "Bound");
  zv::Skeleton::bind(bound.t(1));
  ASSERT_NE(bound.t(3).skeleton(), nullptr);
  EXPECT_EQ(bound.t(1).skeleton()->boneCount(), 4u);
  EXPECT_EQ(bound.t(0).skeleton(), nullptr) << "the figure's root stays a lone transform";

  struct Step {
    const char* what;
    std::function<void(Figure&)> apply;
    bool readBetween;  // read a bone before the list is taken
  };
  const Step steps[] = {
      {"the root walks", [](Figure& f) { f.t(0).setPosition({1.5f, 0.0f, -2.0f}); }, false},
      {"the root turns, then a bone is posed",
       [](Figure& f) {
         f.t(0).setRotation(zv::fromEuler(0, 37, 0));
         f.t(2).setLocalRotation(zv::fromEuler(20, 0, 10));
       },
       false},
      {"only the leg is posed", [](Figure& f) { f.t(4).setLocalRotation(zv::fromEuler(-15, 0, 0)); }, false},
      {"only the arm is posed, between reads",
       [](Figure& f) {
         (void)f.t(3).position();
         f.t(2).setLocalPosition({0.31f, 1.41f, 0.0f});
       },
       true},
      {"a bone is written in world space", [](Figure& f) { f.t(3).setPosition({0.0f, 1.0f, 0.5f}); }, false},
      {"the top is scaled, the root walks after a read",
       [](Figure& f) {
         f.t(1).setLocalScale(Vec3(0.9f));
         (void)f.t(4).rotation();
         f.t(0).translate({0.0f, 0.0f, 1.0f});
       },
       true},
      {"nothing moves", [](Figure&) {}, false},
  };
  compare(lone, bound, "at the start");
  expectListed(lone, bound, "at the start");
  for (const Step& s : steps) {
    s.apply(lone);
    s.apply(bound);
    // The list is taken before anything else reads the bones, as the
    // physics world's sync does, and names the same watched nodes.
    expectListed(lone, bound, s.what);
    compare(lone, bound, s.what);
  }
}

TEST_F(Skeletons, AChangeOfShapeTurnsTheBonesBackIntoLoneTransforms) {
  struct Case {
    const char* what;
    std::function<void(zv::World&, Figure&)> change;
  };
  const Case cases[] = {
      {"an object made under a bone", [](zv::World& w, Figure& f) { w.create("Prop", f.nodes[3]); }},
      {"a bone moved to another parent", [](zv::World&, Figure& f) { f.nodes[4]->setParent(f.nodes[2]); }},
      {"the top moved to another parent", [](zv::World& w, Figure& f) { f.nodes[1]->setParent(&w.create("Other")); }},
      {"a bone destroyed", [](zv::World& w, Figure& f) { w.destroyImmediate(*f.nodes[4]); }},
  };
  for (const Case& c : cases) {
    Figure lone(w(), "Lone");
    Figure bound(w(), "Bound");
    zv::Skeleton::bind(bound.t(1));
    compare(lone, bound, c.what);
    // Moved but not yet read when the shape changes: the poses and the list
    // of moved bones come through.
    for (Figure* f : {&lone, &bound}) {
      f->t(0).setPosition({2.0f, 0.0f, 1.0f});
      f->t(2).setLocalRotation(zv::fromEuler(0, 0, 30));
    }
    c.change(w(), lone);
    c.change(w(), bound);
    EXPECT_EQ(bound.t(1).skeleton(), nullptr) << c.what;
    EXPECT_EQ(bound.t(3).skeleton(), nullptr) << c.what;
    expectListed(lone, bound, c.what);
    compare(lone, bound, c.what);
    bound.t(0).setPosition({0.0f, 0.0f, 3.0f});
    lone.t(0).setPosition({0.0f, 0.0f, 3.0f});
    expectListed(lone, bound, std::string(c.what) + ", then moved");
    compare(lone, bound, std::string(c.what) + ", then moved");
    w().destroyImmediate(*lone.nodes[0]);
    w().destroyImmediate(*bound.nodes[0]);
    w().runEndOfFrame(0.0);
  }
}

// A skeleton whose figure goes away takes nothing with it that the world
// would read later: its place on the moved list empties.
TEST_F(Skeletons, AFigureThatGoesLeavesNothingListed) {
  Figure bound(w(), "Bound");
  zv::Skeleton::bind(bound.t(1));
  (void)bound.t(3).position();
  bound.t(0).setPosition({1.0f, 0.0f, 0.0f});
  w().destroyImmediate(*bound.nodes[0]);
  w().runEndOfFrame(0.0);
  std::vector<zv::Transform*> moved;
  w().takeMovedWatched(moved);
  for (zv::Transform* t : moved) EXPECT_EQ(t, nullptr);
}

}  // namespace
