// The renderer on both kinds of context it promises to run on: desktop GL 3.3
// core and OpenGL ES 3.0. Each builds its shaders and draws a lit box under
// the sky into a small hidden window, read back pixel by pixel.
#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <array>
#include <cstdlib>
#include <vector>
#include <string>

#include "core/game_layers.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/gl_renderer.hpp"
#include "platform/render/light.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/render_system.hpp"
#include "support/quiet_engine.hpp"
#include "x_server.hpp"

namespace {

struct ContextKind {
  const char* name;
  int profile, major, minor;
};

std::ostream& operator<<(std::ostream& o, const ContextKind& k) { return o << k.name; }

class GlContexts : public ::testing::TestWithParam<ContextKind> {
 protected:
  void SetUp() override {
    std::string why;
    if (!x_.start(why)) GTEST_SKIP() << why;
    setenv("DISPLAY", x_.display().c_str(), 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
    sdl_ = true;
    const ContextKind& k = GetParam();
    // ES through EGL, as the game's window and a phone ask for it.
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, k.profile == SDL_GL_CONTEXT_PROFILE_ES ? "1" : "0");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, k.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, k.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, k.minor);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    window_ = SDL_CreateWindow("contexts", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) GTEST_SKIP() << SDL_GetError();
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) GTEST_SKIP() << "no " << k.name << " context here: " << SDL_GetError();
    SDL_GL_MakeCurrent(window_, gl_);
    // Make sure the context is of the kind asked for, not a stand-in.
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_TRUE(v);
    EXPECT_EQ(std::string(v).rfind("OpenGL ES", 0) == 0, k.profile == SDL_GL_CONTEXT_PROFILE_ES) << v;
  }
  void TearDown() override {
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdl_) SDL_Quit();
    x_.stop();
  }

  static constexpr int kW = 320, kH = 180;

  // A camera tagged as the main one at `position`, turned by `euler`, and a sun.
  static void cameraAndSun(zv::World& w, zv::Vec3 position, zv::Vec3 euler) {
    zv::GameObject& cam = w.create("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition(position);
    cam.transform().setEulerAngles(euler);
    cam.addComponent<zv::Camera>();
    w.create("Sun").addComponent<zv::Light>();
  }

  // One frame drawn and read back as RGBA rows, with its figures.
  static std::pair<std::vector<unsigned char>, zv::RenderStats> drawAndRead(zv::GlRenderer& gl, zv::RenderSystem& rs) {
    std::vector<unsigned char> px(static_cast<size_t>(kW) * kH * 4);
    zv::RenderStats stats;
    gl.render(rs, stats);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return {px, stats};
  }

  // Channels of two pictures more than two levels apart.
  static size_t channelsApart(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += std::abs(int(a[i]) - int(b[i])) > 2;
    return n;
  }

  xtest::PrivateX x_;
  bool sdl_ = false;
  SDL_Window* window_ = nullptr;
  SDL_GLContext gl_ = nullptr;
};

}  // namespace

TEST_P(GlContexts, ShadersBuildAndABoxIsDrawnUnderTheSky) {
  // Headless: the loop never draws; this test calls the renderer itself.
  zv::Engine engine(zvtest::quietOptions());
  engine.input().setScreenSize({kW, kH});
  {
    zv::World& w = engine.world();
    zv::World::BuildScope scope(w);
    zv::GameObject& cam = w.create("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 1, -6});
    cam.addComponent<zv::Camera>();
    zv::GameObject& sun = w.create("Sun");
    sun.transform().setEulerAngles({50, 20, 0});
    sun.addComponent<zv::Light>();
    zv::GameObject& box = w.create("Box");
    box.transform().setPosition({0, 1, 0});
    box.transform().setLocalScale({2, 2, 2});
    box.addComponent<zv::MeshRenderer>(zv::meshes::box(), zv::Vec3(0.9f, 0.2f, 0.1f));
  }
  zv::GlRenderer gl(engine);
  ASSERT_TRUE(gl.prepare()) << (engine.log().lines().empty() ? "" : engine.log().lines().back().text);
  zv::RenderStats stats;
  gl.render(zv::renderSystem(engine.world()), stats);
  EXPECT_EQ(stats.objectsDrawn, 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  unsigned char mid[4] = {}, top[4] = {};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(kW / 2, kH / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, mid);
  glReadPixels(kW / 2, kH - 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, top);
  // The box's face towards the camera: red, lit by the sun behind the camera.
  EXPECT_GT(mid[0], 150) << int(mid[0]) << "," << int(mid[1]) << "," << int(mid[2]);
  EXPECT_LT(mid[2], 90);
  // Above it the sky: blue over red.
  EXPECT_GT(top[2], top[0] + 30) << int(top[0]) << "," << int(top[1]) << "," << int(top[2]);
}

INSTANTIATE_TEST_SUITE_P(Kinds, GlContexts,
                         ::testing::Values(ContextKind{"desktop_core_3_3", SDL_GL_CONTEXT_PROFILE_CORE, 3, 3},
                                           ContextKind{"es_3_0", SDL_GL_CONTEXT_PROFILE_ES, 3, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(GlContexts, OverlayCameraDrawsOverTheWorldAndTextureCamerasFillTheirTexture) {
  zv::Engine engine(zvtest::quietOptions());
  engine.input().setScreenSize({kW, kH});
  zv::Camera* overlay = nullptr;
  zv::RenderTextureRef map = std::make_shared<zv::RenderTexture>(64, 32);
  {
    zv::World& w = engine.world();
    zv::World::BuildScope scope(w);
    zv::GameObject& cam = w.create("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 1, -6});
    cam.addComponent<zv::Camera>().cullingMask = layer::allBut(layer::Rifle);
    zv::GameObject& ov = w.create("Overlay", &cam);
    overlay = &ov.addComponent<zv::Camera>();
    overlay->depth = 1;
    overlay->clearFlags = zv::CameraClear::DepthOnly;
    overlay->cullingMask = layer::bit(layer::Rifle);
    zv::GameObject& wall = w.create("Wall");
    wall.transform().setPosition({0, 1, 0});
    wall.transform().setLocalScale({4, 4, 1});
    wall.addComponent<zv::MeshRenderer>(zv::meshes::box(), zv::Vec3(0.9f, 0.1f, 0.1f)).surface = zv::Surface::Unlit;
    // Behind the wall in the world, but on the overlay's layer.
    zv::GameObject& held = w.create("Held");
    held.setLayer(layer::Rifle);
    held.transform().setPosition({0, 1, 3});
    held.addComponent<zv::MeshRenderer>(zv::meshes::box(), zv::Vec3(0.1f, 0.9f, 0.1f)).surface = zv::Surface::Unlit;
    zv::GameObject& up = w.create("Map Camera");
    up.transform().setPosition({0, 50, 0});
    up.transform().setEulerAngles({-90, 0, 0});  // at the empty sky
    auto& mc = up.addComponent<zv::Camera>();
    mc.clearFlags = zv::CameraClear::SolidColor;
    mc.backgroundColor = {0.0f, 0.0f, 1.0f};
    mc.targetTexture = map;
  }
  zv::GlRenderer gl(engine);
  ASSERT_TRUE(gl.prepare());
  auto centre = [&] {
    unsigned char px[4] = {};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadPixels(kW / 2, kH / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return std::array<int, 3>{px[0], px[1], px[2]};
  };
  zv::RenderStats stats;
  gl.render(zv::renderSystem(engine.world()), stats);
  EXPECT_EQ(stats.cameras, 3);
  auto c = centre();
  EXPECT_GT(c[1], 150) << c[0] << "," << c[1] << "," << c[2];  // the held box, over the wall
  EXPECT_LT(c[0], 100);

  overlay->setEnabled(false);
  gl.render(zv::renderSystem(engine.world()), stats);
  c = centre();
  EXPECT_GT(c[0], 150) << c[0] << "," << c[1] << "," << c[2];  // only the wall now
  EXPECT_LT(c[1], 100);

  ASSERT_NE(map->nativeHandle(), 0u);
  EXPECT_EQ(map->drawCount(), 2u);
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, static_cast<GLuint>(map->nativeHandle()), 0);
  unsigned char px[4] = {};
  glReadPixels(32, 16, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  EXPECT_EQ(px[2], 255);
  EXPECT_EQ(px[0], 0);
}

TEST_P(GlContexts, InstancedAndOneByOneDrawTheSamePicture) {
  zv::Engine engine(zvtest::quietOptions());
  engine.input().setScreenSize({kW, kH});
  {
    zv::World& w = engine.world();
    zv::World::BuildScope scope(w);
    cameraAndSun(w, {0, 12, -30}, {15, 0, 0});
    for (int i = 0; i < 40; ++i) {
      zv::GameObject& b = w.create("Building");
      float h = 3.0f + static_cast<float>(i % 7) * 2.0f;
      b.transform().setPosition({static_cast<float>(i % 8) * 6.0f - 21.0f, h * 0.5f, static_cast<float>(i / 8) * 7.0f});
      b.transform().setEulerAngles({0, static_cast<float>(i) * 11.0f, 0});
      b.transform().setLocalScale({4, h, 4});
      auto& r = b.addComponent<zv::MeshRenderer>(i % 3 ? zv::meshes::box() : zv::meshes::bevelBox(),
                                                  zv::Vec3(0.3f + 0.015f * i, 0.5f, 0.8f - 0.01f * i));
      r.surface = i % 2 ? zv::Surface::Windows : zv::Surface::Lit;
      r.emissive = i % 5 == 0 ? zv::Vec3(0.2f, 0.1f, 0.0f) : zv::Vec3(0.0f);
    }
  }
  zv::GlRenderer gl(engine);
  ASSERT_TRUE(gl.prepare());
  auto& rs = zv::renderSystem(engine.world());
  auto picture = [&] { return drawAndRead(gl, rs); };
  rs.settings().instancing = true;
  auto [a, sa] = picture();
  rs.settings().instancing = false;
  auto [b, sb] = picture();
  EXPECT_LT(sa.drawCalls, sb.drawCalls);
  EXPECT_EQ(sa.objectsDrawn, sb.objectsDrawn);
  const size_t differ = channelsApart(a, b);
  EXPECT_EQ(differ, 0u) << "of " << a.size() << " channels";
}

TEST_P(GlContexts, SpecksAreLeftOutUntilTheScopeMagnifiesThem) {
  zv::Engine engine(zvtest::quietOptions());
  engine.input().setScreenSize({kW, kH});
  zv::Camera* cam = nullptr;
  {
    zv::World& w = engine.world();
    zv::World::BuildScope scope(w);
    zv::GameObject& c = w.create("Main Camera");
    c.setTag("MainCamera");
    cam = &c.addComponent<zv::Camera>();
    zv::GameObject& pebble = w.create("Pebble");  // 10 cm across, 600 units away
    pebble.transform().setPosition({0, 0, 600});
    pebble.transform().setLocalScale(zv::Vec3(0.1f));
    pebble.addComponent<zv::MeshRenderer>(zv::meshes::sphere());
  }
  zv::GlRenderer gl(engine);
  ASSERT_TRUE(gl.prepare());
  zv::RenderStats stats;
  gl.render(zv::renderSystem(engine.world()), stats);
  EXPECT_EQ(stats.objectsDrawn, 0);
  EXPECT_EQ(stats.objectsCulled, 1);
  cam->fieldOfView = 2.0f;
  gl.render(zv::renderSystem(engine.world()), stats);
  EXPECT_EQ(stats.objectsDrawn, 1);
  zv::renderSystem(engine.world()).settings().minPixelRadius = 0.0f;
  cam->fieldOfView = 60.0f;
  gl.render(zv::renderSystem(engine.world()), stats);
  EXPECT_EQ(stats.objectsDrawn, 1);
}

// People are dressed each their own way, so their body parts are hundreds of
// meshes drawn once: merged into one stream they must look exactly as drawn
// one by one (turned, squashed, windowed, glowing) in far fewer calls.
TEST_P(GlContexts, SmallMeshesDrawnMergedLookAsDrawnAlone) {
  zv::Engine engine(zvtest::quietOptions());
  engine.input().setScreenSize({kW, kH});
  {
    zv::World& w = engine.world();
    zv::World::BuildScope scope(w);
    cameraAndSun(w, {0, 8, -26}, {12, 0, 0});
    for (int i = 0; i < 30; ++i) {
      zv::MeshBuilder mb;
      mb.color(zv::Vec3(0.2f + 0.025f * i, 0.6f, 0.9f - 0.02f * i)).bevelBox({1.0f, 1.5f, 0.8f}, 0.1f);
      mb.color(zv::Vec3(0.9f, 0.3f, 0.2f)).place({0, 1.1f, 0}).sphere(0.4f, 8, 5);
      zv::GameObject& p = w.create("Part");
      p.transform().setPosition({static_cast<float>(i % 6) * 4.0f - 10.0f, 1.0f + static_cast<float>(i / 6) * 0.3f,
                                 static_cast<float>(i / 6) * 3.0f});
      p.transform().setEulerAngles({static_cast<float>(i) * 7.0f, static_cast<float>(i) * 23.0f, 0});
      p.transform().setLocalScale({1.0f + 0.1f * static_cast<float>(i % 4), 2.0f, 0.7f});
      auto& r = p.addComponent<zv::MeshRenderer>(mb.build("part" + std::to_string(i)), zv::Vec3(1.0f, 0.9f, 0.8f));
      r.surface = i % 3 == 0 ? zv::Surface::Windows : zv::Surface::Lit;
      r.emissive = i % 4 == 0 ? zv::Vec3(0.1f, 0.05f, 0.0f) : zv::Vec3(0.0f);
    }
  }
  zv::GlRenderer gl(engine);
  ASSERT_TRUE(gl.prepare());
  auto& rs = zv::renderSystem(engine.world());
  auto picture = [&] { return drawAndRead(gl, rs); };
  rs.settings().mergeSmallMeshes = false;
  auto [alone, sAlone] = picture();
  rs.settings().mergeSmallMeshes = true;
  auto [merged, sMerged] = picture();
  EXPECT_EQ(sAlone.drawCalls, 30);
  // Plain, windowed and two glowing kinds of surface: one call each.
  EXPECT_LE(sMerged.drawCalls, 4);
  EXPECT_EQ(sMerged.objectsDrawn, sAlone.objectsDrawn);
  EXPECT_EQ(sMerged.triangles, sAlone.triangles);
  const size_t differ = channelsApart(alone, merged);
  EXPECT_LE(differ, alone.size() / 2000) << "of " << alone.size() << " channels";
}

// A mesh with stand-ins: the full mesh near, the coarser one once it is small
// on the screen, nothing when it is a speck, and the full one again through
// a narrow view.
TEST_P(GlContexts, FarObjectsAreDrawnWithTheirStandIns) {
  zv::Engine engine(zvtest::quietOptions());
  engine.input().setScreenSize({kW, kH});
  zv::MeshRef coarse = zv::MeshBuilder().color(zv::Vec3(0.1f, 0.9f, 0.1f)).box().build("coarse");
  zv::MeshRef full = zv::MeshBuilder()
                         .color(zv::Vec3(0.9f, 0.1f, 0.1f))
                         .sphere(0.5f, 16, 10)
                         .build("full", {{12.0f, coarse}, {2.0f, nullptr}});
  zv::Camera* cam = nullptr;
  zv::GameObject* thing = nullptr;
  {
    zv::World& w = engine.world();
    zv::World::BuildScope scope(w);
    zv::GameObject& c = w.create("Main Camera");
    c.setTag("MainCamera");
    cam = &c.addComponent<zv::Camera>();
    w.create("Sun").addComponent<zv::Light>();
    thing = &w.create("Thing");
    thing->transform().setLocalScale(zv::Vec3(2.0f));
    thing->addComponent<zv::MeshRenderer>(full).castShadows = false;
  }
  zv::GlRenderer gl(engine);
  ASSERT_TRUE(gl.prepare());
  auto& rs = zv::renderSystem(engine.world());
  rs.settings().minPixelRadius = 0.0f;
  struct Case {
    float distance, fieldOfView;
    long triangles;  // 0: nothing drawn
  };
  // At 60 degrees over 180 pixels a unit at distance d covers about 156 / d
  // pixels; the sphere's bounding radius is 1.73 units.
  const Case cases[] = {{8.0f, 60.0f, static_cast<long>(full->triangleCount())},
                        {40.0f, 60.0f, 12},
                        {200.0f, 60.0f, 0},
                        {200.0f, 2.0f, static_cast<long>(full->triangleCount())}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.distance) + " units at " + std::to_string(k.fieldOfView) + " degrees");
    thing->transform().setPosition({0, 0, k.distance});
    cam->fieldOfView = k.fieldOfView;
    zv::RenderStats stats;
    gl.render(rs, stats);
    EXPECT_EQ(stats.triangles, k.triangles);
    EXPECT_EQ(stats.objectsDrawn, k.triangles > 0 ? 1 : 0);
  }
}

// Flat ground merged after what stands on it casts no shadow: a box whose
// mesh casts nothing leaves the floor under it in the sun, the same box
// casting darkens it.
TEST_P(GlContexts, OnlyTheCastingPartOfAMeshShadowsTheGround) {
  zv::Engine engine(zvtest::quietOptions());
  engine.input().setScreenSize({kW, kH});
  zv::MeshRenderer* block = nullptr;
  {
    zv::World& w = engine.world();
    zv::World::BuildScope scope(w);
    zv::GameObject& c = w.create("Main Camera");
    c.setTag("MainCamera");
    c.transform().setPosition({0, 1, -8});
    c.addComponent<zv::Camera>();
    zv::GameObject& sun = w.create("Sun");
    sun.transform().setEulerAngles({90, 0, 0});  // straight down
    sun.addComponent<zv::Light>();
    zv::GameObject& floor = w.create("Floor");
    floor.addComponent<zv::MeshRenderer>(zv::meshes::plane()).castShadows = false;
    zv::GameObject& b = w.create("Block");
    b.transform().setPosition({0, 4, 0});
    b.transform().setLocalScale({3, 0.2f, 3});
    block = &b.addComponent<zv::MeshRenderer>(zv::meshes::box());
  }
  zv::GlRenderer gl(engine);
  ASSERT_TRUE(gl.prepare());
  auto& rs = zv::renderSystem(engine.world());
  zv::MeshBuilder none;
  none.endCasters().box();
  zv::MeshRef silent = none.build("silent");
  EXPECT_EQ(silent->casterTriangleCount(), 0u);
  EXPECT_EQ(zv::meshes::box()->casterTriangleCount(), zv::meshes::box()->triangleCount());
  // Seen from beside the block, level: the floor right under it, 1 unit
  // below the eye 8 units away, is about 19 pixels under the middle.
  auto underBlock = [&] {
    zv::RenderStats stats;
    gl.render(rs, stats);
    unsigned char px[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(kW / 2, kH / 2 - 19, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return int(px[0]) + int(px[1]) + int(px[2]);
  };
  int shadowed = underBlock();
  block->mesh = silent;
  int lit = underBlock();
  EXPECT_GT(lit, shadowed + 60) << "lit " << lit << ", shadowed " << shadowed;
}

// A large mesh lets its triangles go on the CPU once it is up; when only a
// few of them cast shadows, the shadow pass must still draw them from the
// GPU's copy, frame after frame, not merge them from the emptied list.
TEST_P(GlContexts, ALargeMeshThatLetItsTrianglesGoStillCastsItsFewShadows) {
  zv::Engine engine(zvtest::quietOptions());
  engine.input().setScreenSize({kW, kH});
  zv::MeshRef slab = zv::MeshBuilder().place({0, 4, 0}, {}, {3, 0.2f, 3}).box().endCasters().plane({10, 10}, 30).build("slab");
  ASSERT_GT(slab->vertexCount(), zv::Mesh::kKeptUpTo);
  {
    zv::World& w = engine.world();
    zv::World::BuildScope scope(w);
    zv::GameObject& c = w.create("Main Camera");
    c.setTag("MainCamera");
    c.transform().setPosition({0, 1, -8});
    c.addComponent<zv::Camera>();
    zv::GameObject& sun = w.create("Sun");
    sun.transform().setEulerAngles({90, 0, 0});
    sun.addComponent<zv::Light>();
    w.create("Slab").addComponent<zv::MeshRenderer>(slab);
  }
  zv::GlRenderer gl(engine);
  ASSERT_TRUE(gl.prepare());
  auto& rs = zv::renderSystem(engine.world());
  auto underBlock = [&] {
    zv::RenderStats stats;
    gl.render(rs, stats);
    unsigned char px[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(kW / 2, kH / 2 - 19, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return int(px[0]) + int(px[1]) + int(px[2]);
  };
  const int first = underBlock();
  EXPECT_TRUE(slab->released());
  const int second = underBlock();
  EXPECT_EQ(second, first);
  slab.reset();
  zv::MeshRef lit = zv::MeshBuilder().plane({10, 10}, 30).build("floor");
  engine.world().find("Slab")->getComponent<zv::MeshRenderer>()->mesh = lit;
  EXPECT_GT(underBlock(), first + 60) << "the slab's shadow darkened the floor under it";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
