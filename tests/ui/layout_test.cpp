#include <gtest/gtest.h>

#include <cmath>

#include "ui_fixture.hpp"

#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"

namespace {

using zv::Rect;
using zv::Vec2;
namespace ui = zv::ui;

void expectRect(const Rect& got, const Rect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 0.01f) << what;
  EXPECT_NEAR(got.y, want.y, 0.01f) << what;
  EXPECT_NEAR(got.width, want.width, 0.01f) << what;
  EXPECT_NEAR(got.height, want.height, 0.01f) << what;
}

struct Screen {
  int w, h;
  float scale;       // pixels per canvas unit
  Vec2 canvasUnits;  // the layer's size in canvas units
};

// Landscape at the reference size and above it, and a phone held upright:
// width and height count half each, so the upright phone keeps scale 1 and
// gets a tall canvas.
const Screen kScreens[] = {
    {1280, 720, 1.0f, {1280.0f, 720.0f}},
    {1920, 1080, 1.5f, {1280.0f, 720.0f}},
    {720, 1280, 1.0f, {720.0f, 1280.0f}},
};

TEST(UiLayout, CanvasScaleFollowsWidthAndHeightHalfEach) {
  for (const Screen& s : kScreens) {
    zv::Engine e(zvtest::quietOptions({.width = s.w, .height = s.h}));
    zv::World::BuildScope scope(e.world());
    zv::Canvas& c = *ui::canvas(e.world(), "C").getComponent<zv::Canvas>();
    EXPECT_NEAR(c.scaleFactor(), s.scale, 1e-4f) << s.w << "x" << s.h;
    EXPECT_NEAR(c.canvasRect().width, s.canvasUnits.x, 0.01f) << s.w << "x" << s.h;
    EXPECT_NEAR(c.canvasRect().height, s.canvasUnits.y, 0.01f) << s.w << "x" << s.h;
  }
  // A screen of another aspect and area: the log-space blend, not an average.
  zv::Engine e(zvtest::quietOptions({.width = 2560, .height = 720}));
  zv::World::BuildScope scope(e.world());
  EXPECT_NEAR(ui::canvas(e.world(), "C").getComponent<zv::Canvas>()->scaleFactor(), std::sqrt(2.0f), 1e-4f);
}

// Each element is laid out on every screen; its expected screen rect follows
// from the canvas size in units, so a corner element must keep its margin to
// its corner and a stretched one must keep its insets.
TEST(UiLayout, AnchorsKeepCornersAndInsetsOnEveryScreen) {
  for (const Screen& s : kScreens) {
    zv::Engine e(zvtest::quietOptions({.width = s.w, .height = s.h}));
    zv::World::BuildScope scope(e.world());
    zv::GameObject& root = ui::canvas(e.world(), "C");
    const float W = s.canvasUnits.x, H = s.canvasUnits.y, k = s.scale;
    auto px = [k](Rect r) { return Rect{r.x * k, r.y * k, r.width * k, r.height * k}; };
    const std::string at = std::to_string(s.w) + "x" + std::to_string(s.h) + " ";

    zv::GameObject& topRight = ui::group(root, "TopRight", ui::Layout::at(ui::anchor::topRight, {-20, -20}, {100, 50}));
    expectRect(zv::uiScreenRect(topRight), px({W - 120, H - 70, 100, 50}), at + "top right");

    zv::GameObject& bottomLeft = ui::group(root, "BottomLeft", ui::Layout::at(ui::anchor::bottomLeft, {30, 10}, {80, 80}));
    expectRect(zv::uiScreenRect(bottomLeft), px({30, 10, 80, 80}), at + "bottom left");

    zv::GameObject& centre = ui::group(root, "Centre", ui::Layout::at(ui::anchor::center, {0, 40}, {300, 100}));
    expectRect(zv::uiScreenRect(centre), px({W / 2 - 150, H / 2 - 10, 300, 100}), at + "centre");

    zv::GameObject& inset = ui::group(root, "Inset", ui::Layout::fill({40, 30}, {10, 20}));
    expectRect(zv::uiScreenRect(inset), px({40, 30, W - 50, H - 50}), at + "stretched");

    // A child anchored to the right edge of a stretched parent, pivot on its left.
    zv::GameObject& tab = ui::group(inset, "Tab", ui::Layout{{1, 0}, {1, 1}, {0, 0.5f}, {5, 0}, {60, -10}});
    expectRect(zv::uiScreenRect(tab), px({W - 10 + 5, 35, 60, H - 60}), at + "child of stretched");
  }
}

TEST(UiLayout, ScaleShrinksAboutThePivotAndChildrenFollow) {
  zv::Engine e(zvtest::quietOptions());
  zv::World::BuildScope scope(e.world());
  zv::GameObject& root = ui::canvas(e.world(), "C");
  zv::GameObject& box = ui::group(root, "Box", ui::Layout{{0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 100}});
  box.transform().setLocalScale({0.5f, 0.5f, 1.0f});
  zv::GameObject& inner = ui::group(box, "Inner", ui::Layout::fill());
  expectRect(zv::uiScreenRect(box), {100, 100, 100, 50}, "scaled about its bottom-left pivot");
  expectRect(zv::uiScreenRect(inner), {100, 100, 100, 50}, "child fills the scaled parent");
}

TEST(UiLayout, ObjectsWithoutRectFillTheirParentAndOutsideACanvasAreEmpty) {
  zv::Engine e(zvtest::quietOptions());
  zv::World::BuildScope scope(e.world());
  zv::GameObject& root = ui::canvas(e.world(), "C");
  zv::GameObject& box = ui::group(root, "Box", ui::Layout::at(ui::anchor::center, {0, 0}, {200, 100}));
  zv::GameObject& bare = e.world().create("Bare", &box);
  expectRect(zv::uiScreenRect(bare), zv::uiScreenRect(box), "bare child");
  zv::GameObject& loose = e.world().create("Loose");
  expectRect(zv::uiScreenRect(loose), {}, "not on a canvas");
}

}  // namespace
