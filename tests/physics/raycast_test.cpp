/*
 * Casts rays, spheres and capsules at small scenes and checks which collider answers, how far off
 * and with what normal. The fixture's helpers or a registered scene place the shapes, and the
 * static calls on zv::Physics then query them. Many rays start at the origin and run along +z, so
 * the expected distance is a shape's centre z less half its depth. Where a pose changes after the
 * first step, a further step or an explicit sync comes before the next query.
 */
#include <algorithm>

#include "core/game_layers.hpp"
#include "physics_fixture.hpp"

namespace {

using phystest::PhysicsFixture;
using zv::Vec3;

using RaycastTest = PhysicsFixture;

TEST_F(RaycastTest, AllHitsThroughThreeBoxesSortNearestFirst) {
  // Made far to near so that the world's own order is not the answer.
  box("far", {0, 0, 30}, {2, 2, 2});
  box("mid", {0, 0, 20}, {2, 2, 2});
  box("near", {0, 0, 10}, {2, 2, 2});

  std::vector<zv::RaycastHit> hits = zv::Physics::raycastAll({0, 0, 0}, {0, 0, 1});
  // This has to stop the test when it fails, because the loop below indexes three hits without
  // checking again.
  ASSERT_EQ(hits.size(), 3u);
  // The order raycastAll returns is not part of what is tested, so the hits are sorted here before
  // they are matched to names.
  std::sort(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
  const char* names[] = {"near", "mid", "far"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(hits[i].gameObject()->name(), names[i]);
    // Each box is 2 deep, so its near face lies 1 before its centre: 10 - 1 = 9, 20 - 1 = 19 and
    // 30 - 1 = 29.
    EXPECT_NEAR(hits[i].distance, 9.0f + 10.0f * i, 1e-3f);
    EXPECT_NEAR(hits[i].point.z, 9.0f + 10.0f * i, 1e-3f);
    EXPECT_NEAR(hits[i].normal.z, -1.0f, 1e-4f);
    EXPECT_EQ(hits[i].transform(), &hits[i].collider->transform());
    // The box helper adds a collider and no rigid body, so there is none to report.
    EXPECT_EQ(hits[i].rigidbody(), nullptr);
  }

  zv::RaycastHit first;
  ASSERT_TRUE(zv::Physics::raycast({0, 0, 0}, {0, 0, 5}, first)) << "direction need not be unit length";
  EXPECT_EQ(first.gameObject()->name(), "near");
  // Short rays stop short; a segment reaches exactly its end.
  EXPECT_FALSE(zv::Physics::raycast({0, 0, 0}, {0, 0, 1}, 8.9f));
  // A reach of 19.5 passes the faces at 9 and 19 but not the one at 29.
  EXPECT_EQ(zv::Physics::raycastAll({0, 0, 0}, {0, 0, 1}, 19.5f).size(), 2u);
  // A linecast takes an end point, not a direction. Ending at z 9.5 it is already inside the near
  // box, whose face is at 9; ending at 8.5 it stops half a unit short.
  EXPECT_TRUE(zv::Physics::linecast({0, 0, 0}, {0, 0, 9.5f}));
  EXPECT_FALSE(zv::Physics::linecast({0, 0, 0}, {0, 0, 8.5f}));
  EXPECT_FALSE(zv::Physics::raycast({0, 0, 0}, {0, 0, 0})) << "a zero direction hits nothing";
}

struct LayerCase {
  int layer;
  int mask;
  bool hit;
};

// The fixture already brings the test base class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring that base in a second time.
class RaycastLayers : public PhysicsFixture, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(RaycastLayers, MaskDecidesWhichLayersAreSeen) {
  auto& wall = box("wall", {0, 0, 5}, {4, 4, 1});
  // The layer is set after the collider exists, so the query has to go by the object's present
  // layer and not the one it was built with.
  wall.gameObject().setLayer(GetParam().layer);
  EXPECT_EQ(zv::Physics::raycast({0, 0, 0}, {0, 0, 1}, zv::kInfinity, GetParam().mask), GetParam().hit);
  EXPECT_EQ(zv::Physics::raycastAll({0, 0, 0}, {0, 0, 1}, zv::kInfinity, GetParam().mask).size(),
            GetParam().hit ? 1u : 0u);
}

// The bullet's mask leaves out the ray-blind layer and the four a shot passes.
constexpr int kBulletMask = layer::BulletRays;

// IgnoreRays comes up under three masks and is seen only with kAll, which shows that the mask
// decides and not the layer itself. Layer 31 uses the top bit of the mask, the sign bit of a
// 32-bit int, and must still match. A mask of 0 means no layer at all and does not fall back to
// the default.
INSTANTIATE_TEST_SUITE_P(Cases, RaycastLayers,
                         ::testing::Values(LayerCase{layer::Default, zv::layers::kDefaultRaycast, true},
                                           LayerCase{layer::IgnoreRays, zv::layers::kDefaultRaycast, false},
                                           LayerCase{layer::IgnoreRays, zv::layers::kAll, true},
                                           LayerCase{layer::IgnoreRays, kBulletMask, false},
                                           LayerCase{layer::ShotThrough1, kBulletMask, false},
                                           LayerCase{layer::ShotThrough2, kBulletMask, false},
                                           LayerCase{layer::ShotThrough3, kBulletMask, false},
                                           LayerCase{layer::ShotThrough4, kBulletMask, false},
                                           LayerCase{25, kBulletMask, true},
                                           LayerCase{31, zv::layers::bit(31), true},
                                           LayerCase{9, 0, false}));

TEST_F(RaycastTest, LayerChangedAfterCreationIsSeenAtOnce) {
  auto& wall = box("wall", {0, 0, 5}, {4, 4, 1});
  EXPECT_TRUE(zv::Physics::raycast({0, 0, 0}, {0, 0, 1}, zv::kInfinity, kBulletMask));
  // No step runs between this and the next ray, so the change has to show without one.
  wall.gameObject().setLayer(layer::ShotThrough2);
  EXPECT_FALSE(zv::Physics::raycast({0, 0, 0}, {0, 0, 1}, zv::kInfinity, kBulletMask));
}

TEST_F(RaycastTest, DisabledOrInactiveColliderIsNotHitUntilBackOn) {
  auto& front = box("front", {0, 0, 5}, {4, 4, 1});
  box("back", {0, 0, 10}, {4, 4, 1});
  zv::RaycastHit hit;

  // The front face is at 4.5 and the back one at 9.5 on the same ray, so whichever name comes back
  // tells whether the front box still counts.
  front.setEnabled(false);
  ASSERT_TRUE(zv::Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject()->name(), "back");
  EXPECT_EQ(zv::Physics::raycastAll({0, 0, 0}, {0, 0, 1}).size(), 1u);

  front.setEnabled(true);
  ASSERT_TRUE(zv::Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject()->name(), "front");

  front.gameObject().setActive(false);
  ASSERT_TRUE(zv::Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject()->name(), "back");

  // The object is destroyed while inactive, so its collider is already out of the queries when it
  // is removed, and the back box must be unaffected. The front reference must not be used after
  // this.
  world().destroyImmediate(front.gameObject());
  ASSERT_TRUE(zv::Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject()->name(), "back");
}

TEST_F(RaycastTest, TriggersAreHitUnlessTheQueryOrTheWorldSaysOtherwise) {
  box("zone", {0, 0, 5}, {4, 4, 1}, /*trigger=*/true);
  box("wall", {0, 0, 10}, {4, 4, 1});
  zv::RaycastHit hit;
  ASSERT_TRUE(zv::Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject()->name(), "zone");
  ASSERT_TRUE(zv::Physics::raycast({0, 0, 0}, {0, 0, 1}, hit, zv::kInfinity, zv::layers::kDefaultRaycast,
                                   zv::QueryTriggers::Ignore));
  EXPECT_EQ(hit.gameObject()->name(), "wall");
  // With no trigger argument a query follows this world setting, so the same call that hit the
  // zone above now reaches the wall.
  physics().queriesHitTriggers = false;
  ASSERT_TRUE(zv::Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject()->name(), "wall");
  // An explicit Collide wins over the world setting that is still off, so both the zone and the
  // wall are counted.
  EXPECT_EQ(zv::Physics::raycastAll({0, 0, 0}, {0, 0, 1}, zv::kInfinity, zv::layers::kAll,
                                    zv::QueryTriggers::Collide).size(), 2u);
}

TEST_F(RaycastTest, ColliderFollowsItsObjectWhenCodeMovesIt) {
  auto& target = box("target", {0, 0, 10}, {1, 1, 1});
  zv::GameObject& holder = object("holder", {0, 0, 0});
  auto& child = box("child", {0, 0, 0}, {1, 1, 1});
  child.gameObject().setParent(&holder);
  // The child now spans y 4.5 to 5.5, clear of the rays cast at y 0, so those test the target
  // alone.
  child.gameObject().transform().setLocalPosition({0, 5, 10});
  EXPECT_TRUE(zv::Physics::raycast({0, 0, 0}, {0, 0, 1}));
  steps(1);

  // Moved by code between steps: the next step takes the new pose.
  target.transform().setPosition({20, 0, 10});
  steps(1);
  EXPECT_FALSE(zv::Physics::raycast({0, 0, 0}, {0, 0, 1}));
  EXPECT_TRUE(zv::Physics::raycast({20, 0, 0}, {0, 0, 1}));

  // Within one frame the caller can ask for the new pose at once.
  target.transform().setPosition({0, 0, 10});
  zv::Physics::syncTransforms();
  EXPECT_TRUE(zv::Physics::raycast({0, 0, 0}, {0, 0, 1}));

  // A parent's move carries the child's collider along; so does scale.
  holder.transform().setPosition({-30, 0, 0});
  steps(1);
  zv::RaycastHit hit;
  ASSERT_TRUE(zv::Physics::raycast({-30, 5, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject()->name(), "child");
  // The child's world position is now (-30, 5, 10) and it is 1 deep, so its near face is at 9.5.
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  // The parent's scale stretches both the child's offset and its size: the centre goes to 10 * 4 =
  // 40, the depth to 4, and the near face to 40 - 2 = 38.
  holder.transform().setLocalScale({1, 1, 4});
  steps(1);
  ASSERT_TRUE(zv::Physics::raycast({-30, 5, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 38.0f, 1e-2f) << "child sits at z 40 with depth 4";
  EXPECT_NEAR(child.bounds().size().z, 4.0f, 1e-4f);
}

TEST_F(RaycastTest, MeshHitsReportTriangleAndTextureCoordinate) {
  // A 10 x 10 floor of two triangles, scaled 2x on the object.
  zv::GameObject& g = object("ground", {0, 0, 0});
  g.transform().setLocalScale({2, 1, 2});
  auto& mesh = g.addComponent<zv::MeshCollider>();
  mesh.setMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2},
               {{0, 0}, {1, 0}, {1, 1}, {0, 1}});

  zv::RaycastHit hit;
  // World (5, -5) is (2.5, -2.5) on the unscaled mesh, so the texture coordinate is (2.5 + 5) / 10
  // = 0.75 and (-2.5 + 5) / 10 = 0.25. The second ray mirrors this across the diagonal.
  ASSERT_TRUE(zv::Physics::raycast({5, 10, -5}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider, &mesh);
  EXPECT_NEAR(hit.distance, 10.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
  EXPECT_EQ(hit.triangleIndex, 0);  // x > z lies in the first triangle
  EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-3f);
  EXPECT_NEAR(hit.textureCoord.y, 0.25f, 1e-3f);
  ASSERT_TRUE(zv::Physics::raycast({-5, 10, 5}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.triangleIndex, 1);
  EXPECT_NEAR(hit.textureCoord.x, 0.25f, 1e-3f);
  EXPECT_NEAR(hit.textureCoord.y, 0.75f, 1e-3f);
  // From below the floor is hit too, with the normal facing the ray.
  ASSERT_TRUE(zv::Physics::raycast({5, -10, -5}, {0, 1, 0}, hit));
  EXPECT_NEAR(hit.normal.y, -1.0f, 1e-4f);
  EXPECT_FALSE(zv::Physics::raycast({11, 10, 0}, {0, -1, 0})) << "outside the scaled floor";
}

TEST_F(RaycastTest, BadMeshIndicesAreDroppedNotRead) {
  zv::World::BuildScope scope(world());
  auto& mesh = object("junk", {0, 0, 0}).addComponent<zv::MeshCollider>();
  // With three vertices only the first triple is usable. The second names vertex 7, the third
  // names -1, and the last index has no partners to form a triangle.
  mesh.setMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 2, 1, 0, 7, 1, -1, 0, 1, 2});
  EXPECT_EQ(mesh.triangleCount(), 1);
}

TEST_F(RaycastTest, SphereCastAndOverlapFindShapesARayMisses) {
  box("post", {1.2f, 0, 10}, {1, 1, 1});  // its near edge is 0.7 off the ray
  box("side", {30, 0, 0}, {1, 1, 1});
  EXPECT_FALSE(zv::Physics::raycast({0, 0, 0}, {0, 0, 1}));
  zv::RaycastHit hit;
  ASSERT_TRUE(zv::Physics::sphereCast({0, 0, 0}, 1.0f, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject()->name(), "post");
  // The distance is how far the sphere's centre travels. It meets the edge at x 0.7, z 9.5 when it
  // is sqrt(1 - 0.49) = 0.71 short of it, at about 8.79.
  EXPECT_GT(hit.distance, 8.5f);
  EXPECT_LT(hit.distance, 9.6f);
  EXPECT_FALSE(zv::Physics::sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit));
  ASSERT_TRUE(zv::Physics::capsuleCast({0, -1, 0}, {0, 1, 0}, 1.0f, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject()->name(), "post");

  // This sphere reaches z 9.7, past the post's face at 9.5. The next one reaches only 8.4.
  auto near = zv::Physics::overlapSphere({1.2f, 0, 9.2f}, 0.5f);
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0]->gameObject().name(), "post");
  EXPECT_TRUE(zv::Physics::overlapSphere({1.2f, 0, 8.0f}, 0.4f).empty());
  EXPECT_TRUE(zv::Physics::checkSphere({30, 0, 0}, 0.1f)) << "a sphere inside a box overlaps it";
  EXPECT_FALSE(zv::Physics::sphereCast({30, 0, 0}, 0.1f, {0, 0, 1}, hit, 5.0f)) << "starting inside is no hit";
  EXPECT_EQ(zv::Physics::sphereCastAll({0, 0, 0}, 1.0f, {1, 0, 0}, 40.0f).size(), 1u) << "only the side box";
}

}  // namespace

namespace {

// Runs during static initialisation, so both scenes are registered before any test loads them by
// name. The second is added only if the first succeeds, and the test asserts the joint result
// before using either.
const bool kScenes = zv::SceneRegistry::get().add({-1, "phystest-street", [](zv::World& w) {
                       auto& g = w.create("lamp");
                       g.transform().setPosition({0, 0, 5});
                       g.addComponent<zv::BoxCollider>();
                     }}) &&
                     zv::SceneRegistry::get().add({-1, "phystest-empty", nullptr});

TEST_F(RaycastTest, SceneLoadDropsTheOldSceneButKeepsSurvivorsSolid) {
  ASSERT_TRUE(kScenes);
  ASSERT_TRUE(engine->scenes().loadNow("phystest-street"));
  zv::GameObject& keeper = world().create("keeper");
  keeper.transform().setPosition({0, 0, 10});
  keeper.addComponent<zv::SphereCollider>();
  world().dontDestroyOnLoad(keeper);
  zv::RaycastHit hit;
  ASSERT_TRUE(zv::Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject()->name(), "lamp");

  ASSERT_TRUE(engine->scenes().loadNow("phystest-empty"));
  ASSERT_TRUE(zv::Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  // One answer shows two things: the lamp that stood in front is gone from the physics, and the
  // keeper's collider is still there.
  EXPECT_EQ(hit.gameObject()->name(), "keeper");
  steps(2);
  keeper.transform().setPosition({0, 0, 20});
  steps(1);
  ASSERT_TRUE(zv::Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  // The survivor must still follow its transform after the load. Its default radius of 0.5 puts
  // the near side at 20 - 0.5 = 19.5.
  EXPECT_NEAR(hit.distance, 19.5f, 1e-3f);
}

}  // namespace

namespace {

TEST_F(RaycastTest, ColliderOwnRayIgnoresEverythingElse) {
  auto& target = sphere("target", {0, 0, 10}, 1.0f);
  auto& blocker = box("blocker", {0, 0, 5}, {4, 4, 1});
  blocker.gameObject().setLayer(layer::IgnoreRays);
  // World queries skip a disabled collider, but the collider's own ray tests its shape regardless,
  // and the box standing in front does not count either.
  target.setEnabled(false);
  zv::RaycastHit hit;
  ASSERT_TRUE(target.raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, &target);
  EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  // The sphere's near side is at 10 - 1 = 9, beyond a reach of 8.5. The ray after this runs at x
  // 3, outside the radius of 1.
  EXPECT_FALSE(target.raycast({0, 0, 0}, {0, 0, 1}, hit, 8.5f));
  EXPECT_FALSE(target.raycast({3, 0, 0}, {0, 0, 1}, hit));
}

}  // namespace
