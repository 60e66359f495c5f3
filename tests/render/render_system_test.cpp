/*
 * Checks what the scene renderer keeps and works out when no window exists: its lists of
 * components, the choice of sun, the sky colours, and the bounds and line points that follow
 * transforms. The tests change components or transforms and read the result through rs(), which
 * looks the renderer up from the world on each call, so no test holds one across a scene load.
 * Most changes must show at once; frames are run where a destroyed object has to go or drawing
 * itself is the subject.
 */
#include <gtest/gtest.h>

#include "platform/render/light.hpp"
#include "platform/render/line_renderer.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_emitter.hpp"
#include "platform/scene/scene_manager.hpp"
#include "render_fixture.hpp"

using rendertest::RenderFixture;
using zv::Vec3;

TEST_F(RenderFixture, ComponentsJoinAndLeaveTheSceneRenderer) {
  zv::GameObject& g = world().create("Thing");
  // Added outside a build scope, so each component is expected in its list without a frame being
  // run.
  auto& mr = g.addComponent<zv::MeshRenderer>(zv::meshes::box());
  auto& lr = g.addComponent<zv::LineRenderer>();
  auto& light = g.addComponent<zv::Light>();
  auto& fx = g.addComponent<zv::ParticleEmitter>();
  EXPECT_EQ(rs().meshRenderers().size(), 1u);
  EXPECT_EQ(rs().lines().size(), 1u);
  EXPECT_EQ(rs().lights().size(), 1u);
  EXPECT_EQ(rs().emitters().size(), 1u);

  mr.setEnabled(false);
  EXPECT_TRUE(rs().meshRenderers().empty());
  mr.setEnabled(true);
  // The component itself stays enabled; switching its object off must be enough to take it out,
  // and switching it on again to bring it back.
  g.setActive(false);
  EXPECT_TRUE(rs().meshRenderers().empty());
  EXPECT_TRUE(rs().lines().empty());
  g.setActive(true);
  EXPECT_EQ(rs().meshRenderers().size(), 1u);
  (void)lr; (void)light; (void)fx;

  // A destroyed object leaves nothing behind to draw (no dangling pointers).
  world().destroy(g);
  // destroy() is not the immediate form, so a frame runs before the lists are read.
  frames(1);
  EXPECT_TRUE(rs().meshRenderers().empty());
  EXPECT_TRUE(rs().lights().empty());
  EXPECT_TRUE(rs().emitters().empty());
}

TEST_F(RenderFixture, SunIsTheBrightestEnabledLight) {
  EXPECT_EQ(rs().sun(), nullptr);
  // With no light the direction falls back to the one in the settings, compared at unit length.
  EXPECT_TRUE(zv::approxEqual(rs().sunDirection(), glm::normalize(rs().settings().defaultSunDirection)));
  zv::GameObject& a = world().create("Dim");
  a.transform().setEulerAngles({90, 0, 0});  // straight down
  a.addComponent<zv::Light>().intensity = 0.3f;
  zv::GameObject& b = world().create("Bright");
  b.transform().setEulerAngles({45, 90, 0});
  auto& bright = b.addComponent<zv::Light>();
  bright.intensity = 1.2f;
  bright.color = {1, 0.5f, 0.5f};
  EXPECT_EQ(rs().sun(), &bright);
  // Colour times intensity: 1.2 * (1, 0.5, 0.5) = (1.2, 0.6, 0.6).
  EXPECT_TRUE(zv::approxEqual(rs().sunColor(), Vec3(1.2f, 0.6f, 0.6f)));
  // Pitch 45 and yaw 90 point the light along about (0.71, -0.71, 0), clear of both limits.
  EXPECT_GT(rs().sunDirection().x, 0.5f);
  EXPECT_LT(rs().sunDirection().y, -0.5f);
  // The dim light is still enabled and takes over, pointing straight down.
  bright.setEnabled(false);
  EXPECT_TRUE(zv::approxEqual(rs().sunDirection(), Vec3(0, -1, 0)));
}

TEST_F(RenderFixture, SkyRunsFromHorizonToZenithAndGroundBelow) {
  const auto& s = rs().settings();
  EXPECT_TRUE(zv::approxEqual(rs().skyColor({0, 1, 0}), s.skyZenith));
  EXPECT_TRUE(zv::approxEqual(rs().skyColor({1, 0, 0}), s.skyHorizon));
  EXPECT_TRUE(zv::approxEqual(rs().skyColor({0, -1, 0}), s.skyGround));
  // Halfway up, the colour must be a blend; the test fixes no exact mix, just that it differs from
  // both ends.
  Vec3 mid = rs().skyColor({1, 1, 0});
  EXPECT_GT(glm::distance(mid, s.skyHorizon), 0.01f);
  EXPECT_GT(glm::distance(mid, s.skyZenith), 0.01f);
}

TEST_F(RenderFixture, WorldBoundsFollowTheTransform) {
  zv::GameObject& g = world().create("Beam");
  auto& mr = g.addComponent<zv::MeshRenderer>(zv::meshes::box());
  g.transform().setPosition({10, 0, 0});
  g.transform().setLocalScale({4, 1, 1});
  zv::Bounds b = mr.worldBounds();
  // The unit box scaled by 4 reaches 2 either side of x = 10, hence 8 to 12.
  EXPECT_TRUE(zv::approxEqual(b.min, Vec3(8, -0.5f, -0.5f)));
  EXPECT_TRUE(zv::approxEqual(b.max, Vec3(12, 0.5f, 0.5f)));
  // Turned a quarter round, the long side runs along z; the cached box must notice.
  g.transform().setEulerAngles({0, 90, 0});
  b = mr.worldBounds();
  EXPECT_NEAR(b.size().x, 1.0f, 1e-4f);
  EXPECT_NEAR(b.size().z, 4.0f, 1e-4f);
  // So must a parent's move.
  zv::GameObject& parent = world().create("Crane");
  // The parent is still at the origin, so attaching does not move the beam and the rise to y = 20
  // comes from the parent's move alone.
  g.setParent(&parent);
  parent.transform().setPosition({0, 20, 0});
  EXPECT_NEAR(mr.worldBounds().center().y, 20.0f, 1e-4f);
  mr.setMeshByName("sphere");
  // Named primitives are built once and shared, so comparing the references is enough.
  EXPECT_EQ(mr.mesh, zv::meshes::sphere());
  mr.setMeshByName("nothing");
  EXPECT_EQ(mr.mesh, zv::meshes::sphere());  // unknown names keep the mesh (and log)
}

TEST_F(RenderFixture, LinesInLocalSpaceMoveWithTheirObject) {
  zv::GameObject& g = world().create("Laser");
  auto& l = g.addComponent<zv::LineRenderer>();
  l.setPositionCount(2);
  l.setPosition(1, {0, 0, 5});
  l.setPosition(7, {1, 1, 1});  // out of range: ignored
  EXPECT_EQ(l.positionCount(), 2);
  l.useWorldSpace = false;
  g.transform().setPosition({1, 2, 3});
  g.transform().setEulerAngles({0, 90, 0});
  auto pts = l.worldPoints();
  // Point 0 was never set; it lands on the object's position because new points start at the local
  // origin.
  EXPECT_TRUE(zv::approxEqual(pts[0], Vec3(1, 2, 3)));
  // A yaw of 90 turns (0, 0, 5) into (5, 0, 0), and adding the position gives (6, 2, 3).
  EXPECT_TRUE(zv::approxEqual(pts[1], Vec3(6, 2, 3)));
  // A negative count is taken as zero.
  l.setPositionCount(-3);
  EXPECT_EQ(l.positionCount(), 0);
}

TEST_F(RenderFixture, HeadlessFramesDrawNothingButKeepTheData) {
  auto& cam = camera("Cam", {0, 2, -10}, {0, 0, 0});
  zv::GameObject& g = world().create("Box");
  g.addComponent<zv::MeshRenderer>(zv::meshes::box());
  frames(3);
  EXPECT_EQ(rs().stats().drawCalls, 0);
  EXPECT_EQ(rs().cameras().front(), &cam);
}

namespace {

// Runs during static initialisation, so both scenes are registered before a test asks for them;
// the value is false if either add() fails.
const bool kRenderScenes = zv::SceneRegistry::get().add({-1, "rendertest-a", nullptr}) &&
                           zv::SceneRegistry::get().add({-1, "rendertest-b", nullptr});

// A renderer kept across loads is listed once by each scene's renderer, and
// one of the old scene is not: the old list goes whole as its scene closes.
TEST_F(RenderFixture, KeptRendererIsListedOnceInEachNewScene) {
  ASSERT_TRUE(kRenderScenes);
  ASSERT_TRUE(engine->scenes().loadNow("rendertest-a"));
  zv::GameObject& kept = world().create("Kept");
  auto& mr = kept.addComponent<zv::MeshRenderer>(zv::meshes::box());
  world().dontDestroyOnLoad(kept);
  world().create("Left").addComponent<zv::MeshRenderer>(zv::meshes::box());
  ASSERT_EQ(rs().meshRenderers().size(), 2u);
  // Going back to a scene already visited would also show up entries left over from its earlier
  // visit.
  for (const char* scene : {"rendertest-b", "rendertest-a", "rendertest-b"}) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(engine->scenes().loadNow(scene));
    ASSERT_EQ(rs().meshRenderers().size(), 1u);
    EXPECT_EQ(rs().meshRenderers()[0], &mr);
    // Switched off and on in the new scene, it is still there once.
    mr.setEnabled(false);
    EXPECT_TRUE(rs().meshRenderers().empty());
    mr.setEnabled(true);
    // Enabling twice must not add a second entry.
    mr.setEnabled(true);
    EXPECT_EQ(rs().meshRenderers().size(), 1u);
  }
}

}  // namespace
