// The player's look settings on the look controller, and the left-handed
// layout of the touch controls.
#include <memory>
#include <vector>

#include "platform/render/camera.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_factory.hpp"
#include "rifle/fps_controller.hpp"
#include "rifle/fps_input_controller.hpp"
#include "rifle/handed_layout.hpp"
#include "rifle_fixture.hpp"

namespace {

namespace ui = zv::ui;

class PlayerLookTest : public RifleFixture {
 public:
  FPSController& rig() {
    zv::World::BuildScope s(world());
    zv::GameObject& g = world().create("Player");
    world().create("Main Camera", &g).addComponent<zv::Camera>();
    return g.addComponent<FPSController>();
  }
};

// One frame of the same drag: the wanted turn is the plain look's, times the
// multiplier in force, the vertical one turned over when asked. Multiples of
// two keep the products exact in floats, so the comparison is exact.
TEST_F(PlayerLookTest, MultipliersScaleTheDragExactlyAndInvertTurnsTheVerticalOver) {
  struct Case {
    float hip, scope;
    bool scoped, invert;
    float wantX, wantY;  // for a drag of (0.5, 0.25) at 16 degrees a unit
  };
  const std::vector<Case> cases = {
      {1.0f, 1.0f, false, false, 8.0f, 4.0f},    // the look as it comes
      {2.0f, 0.5f, false, false, 16.0f, 8.0f},   // the hip multiplier at the hip
      {2.0f, 0.5f, true, false, 4.0f, 2.0f},     // the scope's in the scope
      {0.25f, 1.0f, false, true, 2.0f, -1.0f},   // inverted: up looks down
      {1.0f, 3.0f, true, true, 24.0f, -12.0f},
  };
  for (const Case& c : cases) {
    FPSController& look = rig();
    look.sensitivityX = look.sensitivityY = 16.0f;
    look.playerHipMult = c.hip;
    look.playerScopeMult = c.scope;
    look.scoped = c.scoped;
    look.invertY = c.invert;
    frame();
    look.Aim({0.5f, 0.25f});
    frame();
    EXPECT_EQ(look.wantedX(), c.wantX) << c.hip << " " << c.scope << " " << c.scoped << " " << c.invert;
    EXPECT_EQ(look.wantedY(), c.wantY) << c.hip << " " << c.scope << " " << c.scoped << " " << c.invert;
    look.gameObject().setActive(false);
  }
}

class HandedLayoutTest : public RifleFixture {};

// Every control on the left-handed side stands where its mirror image stood:
// the same size, the same height, as far from the left edge as it was from
// the right. Switching back puts it where it was built. Checked on the
// reference screen and on a wide phone, with each kind of anchoring.
TEST_F(HandedLayoutTest, LeftHandedMirrorsEveryHitAreaAndSwitchingBackRestoresIt) {
  for (zv::Vec2 screen : {zv::Vec2{1280.0f, 720.0f}, zv::Vec2{2340.0f, 1080.0f}}) {
    fresh({.width = static_cast<int>(screen.x), .height = static_cast<int>(screen.y)});
    auto scope = std::make_unique<zv::World::BuildScope>(world());
    zv::GameObject& canvas = ui::canvas(world(), "C");
    auto rect = [](zv::GameObject& g) { return g.getComponent<zv::RectTransform>(); };
    std::vector<zv::RectTransform*> controls = {
        rect(ui::button(canvas, "Fire", ui::Layout::at(ui::anchor::bottomRight, {-40, 40}, {190, 190}), "FIRE")
                 .gameObject()),
        rect(ui::button(canvas, "Scope", ui::Layout::at(ui::anchor::bottomRight, {-250, 60}, {150, 90}), "SCOPE")
                 .gameObject()),
        rect(ui::group(canvas, "Zoom", ui::Layout::at(ui::anchor::topRight, {-228, -150}, {76, 270}))),
        // Stretched along the bottom, off centre.
        rect(ui::group(canvas, "Strip", ui::Layout{{0.6f, 0.0f}, {0.9f, 0.0f}, {0.25f, 0.0f}, {12, 10}, {-20, 50}})),
    };
    zv::GameObject& rigObj = world().create("Player");
    auto& pad = rigObj.addComponent<FPSInputControllerMobile>();
    pad.aimSize = {0.7f, 0.8f};
    pad.touchAim.Position = TouchPosition::MiddleLeft;
    auto& handed = canvas.addComponent<HandedLayout>();
    handed.pad = &pad;
    for (zv::RectTransform* rt : controls) handed.mirrored.emplace_back(rt);
    scope.reset();  // the pieces wake as a scene's do
    frame();

    std::vector<zv::Rect> built;
    for (zv::RectTransform* rt : controls) built.push_back(rt->screenRect());
    const zv::Rect padBuilt = pad.touchAim.AreaTouch;
    handed.SetLeftHanded(true);
    handed.SetLeftHanded(true);  // asking twice is asking once
    for (size_t i = 0; i < controls.size(); ++i) {
      const zv::Rect r = controls[i]->screenRect();
      EXPECT_NEAR(r.x, screen.x - built[i].x - built[i].width, 0.01f) << controls[i]->name() << " at " << screen.x;
      EXPECT_NEAR(r.y, built[i].y, 0.01f) << controls[i]->name();
      EXPECT_NEAR(r.width, built[i].width, 0.01f) << controls[i]->name();
      EXPECT_NEAR(r.height, built[i].height, 0.01f) << controls[i]->name();
    }
    const zv::Rect padLeft = pad.touchAim.AreaTouch;
    EXPECT_FLOAT_EQ(padLeft.x, screen.x - padBuilt.x - padBuilt.width) << "the aiming pad goes to the other side";
    EXPECT_FLOAT_EQ(padLeft.y, padBuilt.y);
    // The fire button no longer lies in the pad the other thumb drags on.
    const zv::Rect fire = controls[0]->screenRect();
    EXPECT_TRUE(fire.x + fire.width <= padLeft.x || fire.x >= padLeft.x + padLeft.width);

    handed.SetLeftHanded(false);
    for (size_t i = 0; i < controls.size(); ++i) {
      EXPECT_NEAR(controls[i]->screenRect().x, built[i].x, 0.01f) << controls[i]->name();
      EXPECT_NEAR(controls[i]->screenRect().y, built[i].y, 0.01f) << controls[i]->name();
    }
    EXPECT_FLOAT_EQ(pad.touchAim.AreaTouch.x, padBuilt.x);
  }
}

}  // namespace
