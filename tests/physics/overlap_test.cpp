// When touching shapes count for a trigger, and which pairs the world skips:
// the limbs of an animated figure against each other, the ground and the
// figure's own trigger.
#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "physics_fixture.hpp"
#include "platform/physics/physics_internal.hpp"

namespace {

using phystest::PhysicsFixture;
using phystest::TriggerLog;
using zv::Vec3;

enum class Shape { Sphere, Capsule, Box };

struct ShapeSpec {
  Shape kind;
  float size;        // sphere and capsule radius, box edge
  float height = 0;  // capsule
  int direction = 1;
};

zv::Collider& addShape(zv::GameObject& g, const ShapeSpec& s) {
  switch (s.kind) {
    case Shape::Sphere: {
      auto& c = g.addComponent<zv::SphereCollider>();
      c.setRadius(s.size);
      return c;
    }
    case Shape::Capsule: {
      auto& c = g.addComponent<zv::CapsuleCollider>();
      c.setRadius(s.size);
      c.setHeight(s.height);
      c.setDirection(s.direction);
      return c;
    }
    case Shape::Box: break;
  }
  auto& c = g.addComponent<zv::BoxCollider>();
  c.setSize(Vec3(s.size));
  return c;
}

struct TouchCase {
  const char* name;
  ShapeSpec zone;  // a trigger at the origin
  ShapeSpec mover;
  bool moverIsTrigger;
  Vec3 at;
  float yaw;  // of the mover, degrees
  bool touches;
};

class TriggerTouch : public PhysicsFixture, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(TriggerTouch, EnterFollowsTheShapesNotTheirBoxes) {
  const TouchCase& c = GetParam();
  zv::GameObject* mover;
  {
    zv::World::BuildScope scope(world());
    auto& zone = object("zone", {0, 0, 0});
    addShape(zone, c.zone).setIsTrigger(true);
    zone.addComponent<TriggerLog>();
    mover = &object("mover", {20, 0, 0});
    addShape(*mover, c.mover).setIsTrigger(c.moverIsTrigger);
    mover->addComponent<TriggerLog>();
  }
  steps(2);
  mover->transform().setPositionAndRotation(c.at, zv::fromEuler(0.0f, c.yaw, 0.0f));
  steps(2);
  const auto& zoneSaw = world().find("zone")->getComponent<TriggerLog>()->seen;
  const auto& moverSaw = mover->getComponent<TriggerLog>()->seen;
  EXPECT_EQ(zoneSaw, c.touches ? std::vector<std::string>{"mover"} : std::vector<std::string>{});
  EXPECT_EQ(moverSaw, c.touches ? std::vector<std::string>{"zone"} : std::vector<std::string>{});
}

constexpr ShapeSpec kBall{Shape::Sphere, 0.5f};
constexpr ShapeSpec kUpright{Shape::Capsule, 0.3f, 2.0f, 1};  // straight part from y -0.7 to 0.7
constexpr ShapeSpec kLyingX{Shape::Capsule, 0.3f, 2.0f, 0};
constexpr ShapeSpec kLyingZ{Shape::Capsule, 0.3f, 2.0f, 2};
constexpr ShapeSpec kCube{Shape::Box, 1.0f};

INSTANTIATE_TEST_SUITE_P(
    Shapes, TriggerTouch,
    ::testing::Values(
        TouchCase{"BallBallIn", kBall, kBall, false, {0.99f, 0, 0}, 0, true},
        TouchCase{"BallBallOut", kBall, kBall, false, {1.01f, 0, 0}, 0, false},
        TouchCase{"BallBallBothTriggers", kBall, kBall, true, {0.99f, 0, 0}, 0, true},
        TouchCase{"BallCapsuleSideIn", kBall, kUpright, false, {0.79f, 0, 0}, 0, true},
        TouchCase{"BallCapsuleSideOut", kBall, kUpright, false, {0.81f, 0, 0}, 0, false},
        TouchCase{"BallCapsuleEndIn", kBall, kUpright, false, {0, -1.49f, 0}, 0, true},
        TouchCase{"BallCapsuleEndOut", kBall, kUpright, false, {0, -1.51f, 0}, 0, false},
        TouchCase{"CapsuleAcrossCapsuleIn", kUpright, kLyingX, false, {0, 1.29f, 0}, 30, true},
        TouchCase{"CapsuleAcrossCapsuleOut", kUpright, kLyingX, false, {0, 1.31f, 0}, 30, false},
        TouchCase{"CubeBallIn", kCube, kBall, false, {0.99f, 0, 0}, 0, true},
        TouchCase{"CubeBallOut", kCube, kBall, false, {1.01f, 0, 0}, 0, false},
        // A cube turned 45 degrees reaches half its diagonal, 0.707, with a sharp corner.
        TouchCase{"CubeCornerIn", kCube, kCube, false, {1.2f, 0, 0}, 45, true},
        TouchCase{"CubeCornerOut", kCube, kCube, true, {1.215f, 0, 0}, 45, false},
        TouchCase{"CubeCapsuleSideIn", kCube, kUpright, false, {0.79f, 0, 0}, 0, true},
        TouchCase{"CubeCapsuleSideOut", kCube, kUpright, false, {0.81f, 0, 0}, 0, false},
        TouchCase{"CubeCapsuleOnTopIn", kCube, kLyingZ, false, {0.3f, 0.79f, 0}, 20, true},
        TouchCase{"CubeCapsuleOnTopOut", kCube, kLyingZ, false, {0.3f, 0.81f, 0}, 20, false},
        TouchCase{"CubeCapsuleEndIn", kCube, kLyingX, true, {1.49f, 0, 0}, 0, true},
        TouchCase{"CubeCapsuleEndOut", kCube, kLyingX, false, {1.51f, 0, 0}, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A walking figure as the game builds its people: a trigger on the root and
// solid limbs below it, nested, overlapping each other and the ground.
class Figures : public PhysicsFixture {
 protected:
  zv::GameObject& figure(const std::string& name, const Vec3& at) {
    zv::World::BuildScope scope(world());
    auto& root = object(name, at);
    auto& t = root.addComponent<zv::CapsuleCollider>();
    t.setIsTrigger(true);
    t.setRadius(0.3f);
    t.setHeight(1.8f);
    t.setCenter({0, 1.0f, 0});
    root.addComponent<TriggerLog>();
    auto limb = [&](const std::string& part, const Vec3& local, zv::GameObject& parent, Shape kind) {
      auto& g = object(name + "." + part, parent.transform().transformPoint(local), &parent);
      if (kind == Shape::Box) g.addComponent<zv::BoxCollider>().setSize({0.35f, 0.25f, 0.25f});
      else addShape(g, {Shape::Capsule, 0.08f, 0.7f, 1});
      g.addComponent<TriggerLog>();
      return &g;
    };
    zv::GameObject* hips = limb("hips", {0, 0.95f, 0}, root, Shape::Box);
    zv::GameObject* spine = limb("spine", {0, 0.3f, 0}, *hips, Shape::Capsule);
    limb("armL", {-0.2f, 0.1f, 0}, *spine, Shape::Capsule);
    limb("armR", {0.2f, 0.1f, 0}, *spine, Shape::Capsule);
    zv::GameObject* leg = limb("legL", {-0.1f, -0.45f, 0}, *hips, Shape::Capsule);
    limb("footL", {0, -0.55f, 0.05f}, *leg, Shape::Box);
    limb("legR", {0.1f, -0.45f, 0}, *hips, Shape::Capsule);
    return root;
  }
  const std::vector<std::string>& saw(const std::string& name) {
    return world().find(name)->getComponent<TriggerLog>()->seen;
  }
  static bool anyOf(const std::vector<std::string>& names, const std::string& prefix) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return n.starts_with(prefix); });
  }
  // Swings the limbs as a walk does, so every part moves each step.
  void walk(zv::GameObject& root, const Vec3& to, int stepsTaken) {
    Vec3 from = root.transform().position();
    for (int i = 1; i <= stepsTaken; ++i) {
      root.transform().setPosition(from + (to - from) * (static_cast<float>(i) / static_cast<float>(stepsTaken)));
      for (const char* limb : {".legL", ".armR"})
        world().find(root.name() + limb)->transform().setLocalEulerAngles({25.0f * std::sin(0.3f * i), 0, 0});
      steps(1);
    }
  }
  // Pairs Bullet keeps although no rule needs them: two solid colliders (none
  // is a dynamic body here), or a trigger and a collider of its own figure.
  int needlessPairs(int* all = nullptr) {
    btBroadphasePairArray& pairs = physics().bulletWorld().getBroadphase()->getOverlappingPairCache()->getOverlappingPairArray();
    auto figureOf = [](const btBroadphaseProxy* p) {
      auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
      const std::string& n = static_cast<zv::ColliderBinding*>(o->getUserPointer())->collider->gameObject().name();
      return n.substr(0, n.find('.'));
    };
    int needless = 0;
    for (int i = 0; i < pairs.size(); ++i) {
      auto* a = static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
      auto* b = static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
      if ((a->hasContactResponse() && b->hasContactResponse()) || figureOf(pairs[i].m_pProxy0) == figureOf(pairs[i].m_pProxy1))
        ++needless;
    }
    if (all) *all = pairs.size();
    return needless;
  }
};

TEST_F(Figures, OwnLimbsNeverPairButAnotherFiguresDo) {
  box("ground", {0, -0.6f, 0}, {40, 1, 40});  // the feet sink into it
  auto& a = figure("A", {-6, 0, 0});
  figure("B", {6, 0, 0});
  walk(a, {-2, 0, 0}, 30);
  // Limbs overlap each other, the ground and their own trigger the whole way,
  // yet nothing there needs a contact: no such pair is even built.
  EXPECT_EQ(needlessPairs(), 0);
  for (const char* n : {"A", "B", "A.hips", "A.footL", "B.spine"}) EXPECT_TRUE(saw(n).empty()) << n;

  walk(a, {5.7f, 0, 0}, 40);  // into B
  int all = 0;
  EXPECT_EQ(needlessPairs(&all), 0);
  EXPECT_GT(all, 0);
  EXPECT_TRUE(anyOf(saw("A"), "B.")) << "A's trigger meets B's limbs";
  EXPECT_TRUE(anyOf(saw("B"), "A.")) << "B's trigger meets A's limbs";
  EXPECT_FALSE(anyOf(saw("A"), "A.")) << "but never its own";
  EXPECT_FALSE(anyOf(saw("B"), "B."));
  EXPECT_EQ(saw("A.hips"), std::vector<std::string>{"B"}) << "a limb meets the other trigger, not its limbs";

  // The rifle's rays still find a limb past the triggers.
  zv::RaycastHit hit;
  ASSERT_TRUE(physics().raycast({-10, 0.95f, 0}, {1, 0, 0}, hit, zv::kInfinity, zv::layers::kDefaultRaycast,
                                zv::QueryTriggers::Ignore));
  EXPECT_EQ(hit.gameObject()->name(), "A.hips");
  ASSERT_TRUE(physics().raycast({-10, 0.95f, 0}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.gameObject()->name(), "A");
}

TEST_F(Figures, ATriggerSeesItsOldLimbOnceItIsLetGo) {
  auto& holder = figure("holder", {0, 0, 0});
  walk(holder, {0.5f, 0, 0}, 5);
  auto& arm = *world().find("holder.armR");
  EXPECT_TRUE(saw("holder").empty());
  // Let go where it is: same place, but no longer part of the figure.
  arm.setParent(nullptr);
  steps(2);
  EXPECT_EQ(saw("holder"), std::vector<std::string>{"holder.armR"});
  EXPECT_EQ(saw("holder.armR"), std::vector<std::string>{"holder"});
}

}  // namespace
