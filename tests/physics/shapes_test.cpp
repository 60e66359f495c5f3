#include "physics_fixture.hpp"
#include "platform/physics/character_controller.hpp"

#include <functional>
#include <string>

namespace {

using phystest::PhysicsFixture;
using zv::Vec3;

using ShapesTest = PhysicsFixture;

// Every triangle must face away from the shape's centre, so a navigation bake
// can tell floors (normals up) from ceilings.
void expectOutwardClosedSurface(const zv::Collider& c, const Vec3& inside) {
  std::vector<Vec3> verts{{99, 99, 99}};  // appended after what is there
  std::vector<int> idx{0, 0, 0};
  c.appendTriangles(verts, idx);
  ASSERT_GT(idx.size(), 3u);
  ASSERT_EQ(idx.size() % 3, 0u);
  float area = 0.0f;
  for (size_t t = 3; t < idx.size(); t += 3) {
    ASSERT_GE(idx[t], 1);
    ASSERT_LT(idx[t + 2], static_cast<int>(verts.size()));
    Vec3 a = verts[idx[t]], b = verts[idx[t + 1]], d = verts[idx[t + 2]];
    Vec3 n = glm::cross(b - a, d - a);
    float twice = zv::length(n);
    if (twice < 1e-6f) continue;  // pole slivers
    area += twice * 0.5f;
    Vec3 mid = (a + b + d) / 3.0f;
    EXPECT_GT(glm::dot(n, mid - inside), 0.0f) << "triangle " << (t - 3) / 3 << " faces inwards";
  }
  EXPECT_GT(area, 0.0f);
}

TEST_F(ShapesTest, TrianglesFaceOutwardAndBoundsFitThePlacedShape) {
  zv::World::BuildScope scope(world());
  auto& g = object("thing", {10, 2, -3});
  g.transform().setRotation(zv::fromEuler(0, 90, 0));
  g.transform().setLocalScale({2, 1, 1});

  auto& b = g.addComponent<zv::BoxCollider>();
  b.setSize({1, 2, 3});
  b.setCenter({0, 1, 0});
  auto& s = g.addComponent<zv::SphereCollider>();
  s.setRadius(0.5f);
  auto& c = g.addComponent<zv::CapsuleCollider>();
  c.setRadius(0.25f);
  c.setHeight(2.0f);
  c.setDirection(0);  // along the scaled x: 4 long, 0.25 thick

  // Turned 90 degrees about y, local x runs along world -z.
  struct Case {
    const zv::Collider* collider;
    Vec3 inside, size;
  } cases[] = {
      {&b, {10, 3, -3}, {3, 2, 2}},
      {&s, {10, 2, -3}, {2, 2, 2}},
      {&c, {10, 2, -3}, {0.5f, 0.5f, 4}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.collider->classInfo().name);
    expectOutwardClosedSurface(*k.collider, k.inside);
    zv::Aabb box = k.collider->bounds();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(box.size()[i], k.size[i], 0.02f) << "axis " << i;
    EXPECT_NEAR(zv::distance(box.center, k.inside), 0.0f, 1e-3f);
  }
}

TEST_F(ShapesTest, MeshTrianglesComeOutInWorldSpaceWithTheirIndices) {
  zv::World::BuildScope scope(world());
  auto& g = object("roof", {0, 5, 0});
  auto& m = g.addComponent<zv::MeshCollider>();
  m.navArea = zv::NavArea::Walkable;
  m.setMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2});
  std::vector<Vec3> verts{{7, 7, 7}};
  std::vector<int> idx{0, 0, 0};
  m.appendTriangles(verts, idx);
  ASSERT_EQ(verts.size(), 4u);
  EXPECT_EQ(idx, (std::vector<int>{0, 0, 0, 1, 2, 3}));
  EXPECT_EQ(verts[2], Vec3(0, 5, 1));
}

// A collider's shape key tells every change of a field that shapes it, and
// comes back to the same value when the field does (the physics rebuilds the
// shape exactly when the key moves).
TEST_F(ShapesTest, ShapeKeyFollowsEachShapingField) {
  zv::World::BuildScope scope(world());
  zv::GameObject& g = object("shapes", {0, 0, 0});
  auto& box = g.addComponent<zv::BoxCollider>();
  auto& ball = g.addComponent<zv::SphereCollider>();
  auto& cap = g.addComponent<zv::CapsuleCollider>();
  auto& mesh = g.addComponent<zv::MeshCollider>();
  struct Case {
    const char* field;
    zv::Collider* collider;
    std::function<void(bool)> set;  // true: changed, false: back as it was
  };
  const Case cases[] = {
      {"box size", &box, [&](bool on) { box.setSize({1.0f, on ? 2.0f : 1.0f, 1.0f}); }},
      {"box centre", &box, [&](bool on) { box.setCenter({0.0f, 0.0f, on ? 0.5f : 0.0f}); }},
      {"box trigger", &box, [&](bool on) { box.setIsTrigger(on); }},
      {"sphere radius", &ball, [&](bool on) { ball.setRadius(on ? 0.7f : 0.5f); }},
      {"capsule height", &cap, [&](bool on) { cap.setHeight(on ? 3.0f : 2.0f); }},
      {"capsule axis", &cap, [&](bool on) { cap.setDirection(on ? 2 : 1); }},
      {"capsule radius", &cap, [&](bool on) { cap.setRadius(on ? 0.2f : 0.5f); }},
      {"mesh", &mesh, [&](bool on) {
         if (on) mesh.setMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
       }},
  };
  for (const Case& c : cases) {
    const size_t before = c.collider->shapeKey();
    EXPECT_EQ(c.collider->shapeKey(), before) << c.field;
    c.set(true);
    const size_t changed = c.collider->shapeKey();
    EXPECT_NE(changed, before) << c.field;
    c.set(false);
    if (std::string(c.field) != "mesh") {
      EXPECT_EQ(c.collider->shapeKey(), before) << c.field << " set back";
    }
  }
}


// The city's static colliders are skipped while nothing about them changes;
// any change made to one (its object moved, or a shaping field set) must
// still reach the next query, after steps in which it sat still.
TEST_F(ShapesTest, AStaticColliderChangedAfterStandingStillIsSeenByTheNextQuery) {
  struct Case {
    const char* change;
    float rayX, rayY;  // where a ray along +z passes the collider at z = 5
    bool hitsAfter;
    std::function<void(zv::GameObject&)> make;    // adds the collider
    std::function<void(zv::GameObject&)> change_;  // changes it
  };
  auto boxOf = [](zv::GameObject& g) -> zv::BoxCollider& { return *g.getComponent<zv::BoxCollider>(); };
  auto capOf = [](zv::GameObject& g) -> zv::CapsuleCollider& { return *g.getComponent<zv::CapsuleCollider>(); };
  auto addBox = [](zv::GameObject& g) { g.addComponent<zv::BoxCollider>(); };
  auto addCap = [](zv::GameObject& g) { g.addComponent<zv::CapsuleCollider>(); };
  const Case cases[] = {
      {"object moved", 0.8f, 0, true, addBox, [](zv::GameObject& g) { g.transform().setPosition({0.8f, 0, 5}); }},
      {"box size", 0.8f, 0, true, addBox, [&](zv::GameObject& g) { boxOf(g).setSize({2.0f, 1.0f, 1.0f}); }},
      {"box centre", 0.8f, 0, true, addBox, [&](zv::GameObject& g) { boxOf(g).setCenter({0.6f, 0.0f, 0.0f}); }},
      {"box made a trigger", 0, 0, false, addBox, [&](zv::GameObject& g) { boxOf(g).setIsTrigger(true); }},
      {"sphere radius", 0.8f, 0, true, [](zv::GameObject& g) { g.addComponent<zv::SphereCollider>(); },
       [](zv::GameObject& g) { g.getComponent<zv::SphereCollider>()->setRadius(1.0f); }},
      {"capsule height", 0, 1.3f, true, addCap, [&](zv::GameObject& g) { capOf(g).setHeight(3.0f); }},
      {"capsule axis", 0.8f, 0, true, addCap, [&](zv::GameObject& g) { capOf(g).setDirection(0); }},
      {"capsule radius", 0.8f, 0, true, addCap, [&](zv::GameObject& g) { capOf(g).setRadius(1.0f); }},
      {"character radius", 0.8f, 0, true, [](zv::GameObject& g) { g.addComponent<zv::CharacterController>(); },
       [](zv::GameObject& g) { g.getComponent<zv::CharacterController>()->setRadius(1.0f); }},
      {"character height", 0, 1.3f, true, [](zv::GameObject& g) { g.addComponent<zv::CharacterController>(); },
       [](zv::GameObject& g) { g.getComponent<zv::CharacterController>()->setHeight(3.0f); }},
      // Scripts and the inspector write fields by name.
      {"box size by name", 0.8f, 0, true, addBox,
       [&](zv::GameObject& g) {
         zv::BoxCollider& b = boxOf(g);
         ASSERT_TRUE(b.classInfo().findField("size")->set(b, zv::Value{zv::Vec3(2.0f, 1.0f, 1.0f)}));
       }},
      // The collider sits on a part whose parent moves: nothing wrote the
      // part itself.
      {"parent moved", 0.8f, 0, true,
       [&](zv::GameObject& g) { world().create("part", &g).addComponent<zv::BoxCollider>(); },
       [](zv::GameObject& g) { g.transform().setPosition({0.8f, 0, 5}); }},
      {"parent moved twice", 0.8f, 0, true,
       [&](zv::GameObject& g) { world().create("part", &g).addComponent<zv::BoxCollider>(); },
       [](zv::GameObject& g) {
         g.transform().setPosition({3.0f, 0, 5});
         g.transform().setPosition({0.8f, 0, 5});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    zv::GameObject* g = nullptr;
    {
      zv::World::BuildScope scope(world());
      g = &object(c.change, {0, 0, 5});
      c.make(*g);
    }
    auto hits = [&] {
      return zv::Physics::raycast({c.rayX, c.rayY, 0}, {0, 0, 1}, 20.0f, zv::layers::kAll, zv::QueryTriggers::Ignore);
    };
    steps(3);
    ASSERT_EQ(hits(), !c.hitsAfter) << "before the change";
    steps(3);
    c.change_(*g);
    EXPECT_EQ(hits(), c.hitsAfter) << "the query right after the change";
    steps(1);
    EXPECT_EQ(hits(), c.hitsAfter) << "after a step";
    world().destroyImmediate(*g);
  }
}

}  // namespace
