#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>

#include "render_fixture.hpp"

using rendertest::RenderFixture;
using zv::Vec2;
using zv::Vec3;

namespace {

struct View {
  const char* what;
  Vec3 pos, euler;
  float fov;
  bool ortho;
  Vec3 point;
};

// Wide, narrow (scope) and top-down views, points near and far, off-centre.
const View kViews[] = {
    {"level, wide", {0, 2, 0}, {0, 0, 0}, 60.0f, false, {3, 1, 20}},
    {"turned and tilted", {10, 30, -5}, {25, 140, 0}, 45.0f, false, {40, 5, -40}},
    {"scope at 800", {0, 40, 0}, {2.5f, 10, 0}, 2.0f, false, {138.0f, 5.2f, 788.0f}},
    {"rolled", {1, 1, 1}, {-10, 300, 20}, 70.0f, false, {-20, 6, 15}},
    {"top-down map", {0, 300, 40}, {90, 0, 0}, 60.0f, true, {12, 0, 60}},
};

std::ostream& operator<<(std::ostream& o, const View& v) { return o << v.what; }

}  // namespace

class CameraViews : public RenderFixture, public ::testing::WithParamInterface<View> {};

TEST_P(CameraViews, ScreenPointsRoundTripAndRaysHitTheirPoint) {
  const View& v = GetParam();
  auto& cam = camera("Cam", v.pos, v.euler, v.fov);
  cam.orthographic = v.ortho;
  cam.orthographicSize = 60.0f;

  Vec3 s = cam.worldToScreenPoint(v.point);
  ASSERT_GT(s.z, 0.0f) << v.what;
  EXPECT_GE(s.x, 0.0f) << v.what;
  EXPECT_LE(s.x, 1280.0f) << v.what;
  EXPECT_GE(s.y, 0.0f) << v.what;
  EXPECT_LE(s.y, 720.0f) << v.what;

  Vec3 back = cam.screenToWorldPoint(s);
  float tolerance = 1e-4f * std::max(1.0f, s.z);
  EXPECT_NEAR(zv::distance(back, v.point), 0.0f, tolerance) << v.what;

  zv::Ray ray = cam.screenPointToRay(Vec2(s));
  EXPECT_NEAR(zv::length(ray.direction), 1.0f, 1e-5f);
  Vec3 toPoint = v.point - ray.origin;
  float along = glm::dot(toPoint, ray.direction);
  EXPECT_GT(along, 0.0f) << v.what;
  EXPECT_NEAR(zv::distance(ray.at(along), v.point), 0.0f, tolerance) << v.what;
}

INSTANTIATE_TEST_SUITE_P(Views, CameraViews, ::testing::ValuesIn(kViews), [](const auto& info) {
  std::string n = info.param.what;
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
});

TEST_F(RenderFixture, ScreenAxesFollowTheWorldsRightUpAndForward) {
  auto& cam = camera("Cam", {0, 0, 0}, {0, 0, 0});
  Vec3 centre = cam.worldToScreenPoint({0, 0, 10});
  EXPECT_NEAR(centre.x, 640.0f, 1e-3f);
  EXPECT_NEAR(centre.y, 360.0f, 1e-3f);
  EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
  EXPECT_GT(cam.worldToScreenPoint({1, 0, 10}).x, 640.0f);  // +x is right
  EXPECT_GT(cam.worldToScreenPoint({0, 1, 10}).y, 360.0f);  // +y is up (pixels from the bottom)
  EXPECT_LT(cam.worldToScreenPoint({0, 0, -10}).z, 0.0f);   // behind reads as negative distance

  // Yaw turns the view towards +x, as the rest of the game assumes.
  cam.transform().setEulerAngles({0, 90, 0});
  Vec3 east = cam.worldToScreenPoint({10, 0, 0});
  EXPECT_NEAR(east.x, 640.0f, 1e-3f);
  EXPECT_GT(east.z, 0.0f);
}

TEST_F(RenderFixture, NarrowingTheFieldOfViewMagnifies) {
  auto& cam = camera("Cam", {0, 0, 0}, {0, 0, 0}, 60.0f);
  Vec3 p(1.0f, 0.0f, 100.0f);
  float wide = cam.worldToScreenPoint(p).x - 640.0f;
  cam.fieldOfView = 6.0f;
  float narrow = cam.worldToScreenPoint(p).x - 640.0f;
  float expected = std::tan(30.0f * zv::kDeg2Rad) / std::tan(3.0f * zv::kDeg2Rad);
  EXPECT_NEAR(narrow / wide, expected, expected * 1e-4f);
}

// Window depth of a point at distance d, in steps of a 24-bit depth buffer.
static double depthSteps(const zv::Camera& cam, float d) {
  glm::dvec4 clip = glm::dmat4(cam.projectionMatrix()) * glm::dvec4(0.0, 0.0, -static_cast<double>(d), 1.0);
  double ndc = clip.z / clip.w;
  return (ndc * 0.5 + 0.5) * double(1 << 24);
}

TEST_F(RenderFixture, ScopeViewsKeepDepthApartAtEightHundredUnits) {
  // A person's arm in front of the body, 5 cm apart, seen through the scope
  // at 800 units: the two must land on clearly different depth values.
  auto& cam = camera("Cam", {0, 0, 0}, {0, 0, 0}, 60.0f);
  struct Case { float fov; double minSteps; };
  const Case cases[] = {{60.0f, 0.2}, {10.0f, 1.5}, {2.0f, 3.0}};
  for (const Case& c : cases) {
    cam.fieldOfView = c.fov;
    double steps = depthSteps(cam, 800.05f) - depthSteps(cam, 800.0f);
    EXPECT_GT(steps, c.minSteps) << "fov " << c.fov << " near " << cam.effectiveNearClip();
  }
  // The near plane only moves out as far as the limit, and not for wide views.
  cam.fieldOfView = 60.0f;
  EXPECT_FLOAT_EQ(cam.effectiveNearClip(), cam.nearClip);
  cam.fieldOfView = 0.5f;
  EXPECT_FLOAT_EQ(cam.effectiveNearClip(), cam.zoomNearLimit);
  cam.zoomNearLimit = 0.0f;
  EXPECT_FLOAT_EQ(cam.effectiveNearClip(), cam.nearClip);
}

TEST_F(RenderFixture, PixelRectFollowsViewportAndTarget) {
  auto& cam = camera("Cam", {0, 0, 0}, {0, 0, 0});
  cam.viewportRect = {0.5f, 0.0f, 0.5f, 0.5f};
  zv::Vec4 r = cam.pixelRect();
  EXPECT_EQ(r, zv::Vec4(640, 0, 640, 360));
  // A point in the middle of the view lands in the middle of that quarter.
  Vec3 s = cam.worldToScreenPoint({0, 0, 5});
  EXPECT_NEAR(s.x, 960.0f, 1e-3f);
  EXPECT_NEAR(s.y, 180.0f, 1e-3f);

  cam.viewportRect = {0, 0, 1, 1};
  cam.targetTexture = std::make_shared<zv::RenderTexture>(256, 128);
  EXPECT_EQ(cam.targetSize(), Vec2(256, 128));
  EXPECT_FLOAT_EQ(cam.aspect(), 2.0f);
  // Out-of-range sizes are clamped rather than making an unusable target.
  zv::RenderTexture bad(0, 100000);
  EXPECT_EQ(bad.width(), 1);
  EXPECT_EQ(bad.height(), 4096);
}

TEST_F(RenderFixture, MainCameraIsTheTaggedOneElseTheFirstOnScreen) {
  EXPECT_EQ(zv::Camera::main(world()), nullptr);
  auto& map = camera("Map", {0, 100, 0}, {90, 0, 0});
  map.targetTexture = std::make_shared<zv::RenderTexture>(64, 64);
  map.depth = -5.0f;
  auto& overlay = camera("Overlay", {0, 0, 0}, {0, 0, 0});
  overlay.depth = 1.0f;
  auto& world3d = camera("World", {0, 0, 0}, {0, 0, 0});
  world3d.depth = 0.0f;
  EXPECT_EQ(zv::Camera::main(world()), &world3d);  // lowest depth drawing to the screen

  auto& tagged = camera("Tagged", {0, 0, 0}, {0, 0, 0});
  tagged.gameObject().setTag("MainCamera");
  tagged.depth = 3.0f;
  EXPECT_EQ(zv::Camera::main(world()), &tagged);
  tagged.setEnabled(false);
  EXPECT_EQ(zv::Camera::main(world()), &world3d);
  world3d.gameObject().setActive(false);
  EXPECT_EQ(zv::Camera::main(world()), &overlay);

  // Drawing order: texture cameras first, then by depth.
  auto order = rs().camerasByDepth();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], &map);
  EXPECT_EQ(order[1], &overlay);
}
