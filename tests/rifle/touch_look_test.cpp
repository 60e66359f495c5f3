// The touch pad, the look controller and the choice of controls.
#include <cmath>
#include <vector>

#include "platform/audio/audio_source.hpp"
#include "assets/game_sounds.hpp"
#include "platform/render/line_renderer.hpp"
#include "rifle/aim_script.hpp"
#include "rifle/control_selector.hpp"
#include "rifle/fps_controller.hpp"
#include "rifle/fps_input_controller.hpp"
#include "rifle/gun.hpp"
#include "rifle/rifle_holder.hpp"
#include "rifle/gun_rotator.hpp"
#include "rifle/touch_screen_val.hpp"
#include "rifle_fixture.hpp"

namespace {

// Drives the rifle's controls from simulated fingers, mouse and keys and checks what arrives at
// the far end. A finger's position becomes a drag in the touch pad, the drag becomes aim input on
// the look controller, and the look turns that into angles with limits, sway and kick. Further
// tests cover which set of controls is switched on, how the desk controls reach the rifle, and the
// aiming pose, camera bob and turret line. Most of these steps run once a frame, so the number of
// frames stepped between an input and its check is part of what is tested.
class TouchPadTest : public RifleFixture {};

// An odd screen (1081 x 721) shows the whole-number halves: W/2 = 540, H/2 = 360.
TEST_F(TouchPadTest, AnchorsPlaceThePadWithWholeNumberHalves) {
  fresh({.width = 1081, .height = 721});
  struct Case {
    TouchPosition pos;
    float left, top;
  };
  // ButtonArea (10, 20, 200, 100).
  const std::vector<Case> cases = {
      {TouchPosition::Top, 10 + 540 - 100, 20},
      {TouchPosition::Middle, 10 + 540 - 100, 20 + 360 - 50},
      {TouchPosition::Bottom, 10 + 540 - 100, 20 + 721 - 100},
      {TouchPosition::TopLeft, 10, 20},
      {TouchPosition::TopRight, 10 + 1081 - 200, 20},
      {TouchPosition::MiddleLeft, 10, 20 + 360 - 50},
      {TouchPosition::MiddleRight, 10 + 1081 - 200, 20 + 360 - 50},
      {TouchPosition::BottomLeft, 10, 20 + 721 - 100},
      {TouchPosition::BottomRight, 10 + 1081 - 200, 20 + 721 - 100},
  };
  // The area's x and y act as an offset from the anchor. For MiddleRight the left edge is 10 +
  // 1081 - 200 = 891 and the top 20 + 360 - 50 = 330, so a positive x on the right pushes the pad
  // 10 pixels past the screen edge.
  for (const Case& c : cases) {
    TouchScreenVal pad({10, 20, 200, 100}, c.pos);
    EXPECT_FLOAT_EQ(pad.AreaTouch.x, c.left) << static_cast<int>(c.pos);
    EXPECT_FLOAT_EQ(pad.AreaTouch.y, c.top) << static_cast<int>(c.pos);
    EXPECT_FLOAT_EQ(pad.AreaTouch.width, 200);
    EXPECT_FLOAT_EQ(pad.AreaTouch.height, 100);
    // The rest position is the middle of the placed pad, for MiddleRight (991, 380).
    EXPECT_EQ(pad.restPosition(), zv::Vec2(c.left + 100, c.top + 50));
  }
  TouchScreenVal plain;
  EXPECT_EQ(plain.Position, TouchPosition::Middle);

  TouchScreenVal odd({10, 20, 200, 100}, TouchPosition::TopLeft);
  odd.Position = static_cast<TouchPosition>(42);
  // The area is moved as well, so an Initial that placed the pad afresh would show up as a changed
  // x.
  odd.ButtonArea = {500, 500, 50, 50};
  odd.Initial();
  EXPECT_FLOAT_EQ(odd.AreaTouch.x, 10) << "an unknown anchor leaves the pad where it was";
}

// Touch positions are bottom-left; the pad measures from the top.
TEST_F(TouchPadTest, AStillFingerGivesAHalvingDragAndTheFixedReferenceFollowsIt) {
  TouchScreenVal pad({0, 0, 1280, 720}, TouchPosition::TopLeft);
  input().touchDown(0, {100, 700});
  frame();
  EXPECT_EQ(pad.OnDragDirection(true), zv::Vec2(0.0f)) << "first frame sets the reference";
  EXPECT_TRUE(pad.IsPressed);
  input().touchMove(0, {164, 636});  // 64 right, 64 down the screen
  frame();
  std::vector<float> xs;
  xs.push_back(pad.OnDragDirection(true).x);
  for (int i = 0; i < 4; ++i) {
    frame();  // the finger holds still
    xs.push_back(pad.OnDragDirection(true).x);
  }
  // The reference moves half the way to the finger after each reading: from 100 to 132, 148, 156
  // and 160 while the finger stays at 164. Halving a power of two is exact in floats, so the
  // values can be compared for equality.
  EXPECT_EQ(xs, (std::vector<float>{64, 32, 16, 8, 4}));

  // Without the fixed drag the reference stays where the finger came down.
  TouchScreenVal loose({0, 0, 1280, 720}, TouchPosition::TopLeft);
  // Finger 0 is still down at (164, 636) and also lies in this pad; the later finger 1 decides the
  // drag.
  input().touchDown(1, {300, 400});
  frame();
  loose.OnDragDirection(false);
  input().touchMove(1, {340, 380});
  frame();
  // The finger fell from 400 to 380 in touch coordinates, and the drag reports that as +20 because
  // the pad counts downwards.
  EXPECT_EQ(loose.OnDragDirection(false), zv::Vec2(40, 20));
  frame();
  EXPECT_EQ(loose.OnDragDirection(false), zv::Vec2(40, 20));
}

TEST_F(TouchPadTest, FingerEnteringMidDragIsMeasuredFromAnEarlierReference) {
  TouchScreenVal pad({0, 0, 400, 720}, TouchPosition::TopLeft);  // the left 400 pixels
  input().touchDown(0, {100, 360});
  frame();
  pad.OnDragDirection(true);
  input().touchUp(0, {100, 360});
  frame();
  // Reading the pad while the finger lifts does not clear its reference, which stays at x = 100
  // for the next finger.
  pad.OnDragDirection(true);
  frame();
  // A second finger starts outside the pad and slides in.
  input().touchDown(1, {600, 360});
  frame();
  // The finger at 600 is outside the 400 pixel pad, so it gives no drag and sets no reference
  // either.
  EXPECT_EQ(pad.OnDragDirection(true), zv::Vec2(0.0f));
  input().touchMove(1, {350, 360});
  frame();
  // 350 - 100 = 250: the finger did not begin inside the pad, so nothing renewed the reference and
  // the first reading jumps.
  EXPECT_EQ(pad.OnDragDirection(true).x, 250.0f) << "measured against the first finger's reference";
}

TEST_F(TouchPadTest, TwoFingersInThePadTheLaterSetsTheDrag) {
  TouchScreenVal pad({0, 0, 1280, 720}, TouchPosition::TopLeft);
  input().touchDown(0, {100, 360});
  input().touchDown(1, {900, 360});
  frame();
  // Both fingers begin in this frame and share one reference, so the later one leaves it at 900.
  pad.OnDragDirection(true);
  input().touchMove(0, {110, 360});
  input().touchMove(1, {950, 360});
  frame();
  // One reference for the pad: finger 0 reads 110 - 900 and pulls it to
  // 505; finger 1, later in the engine's order, reads 950 - 505 and decides.
  ASSERT_EQ(input().touchCount(), 2);
  EXPECT_FLOAT_EQ(pad.OnDragDirection(true).x, 445.0f);
}

class LookTest : public RifleFixture {
 public:
  FPSController& rig() {
    // The camera child and the controller are both in place before the scope closes and they wake.
    zv::World::BuildScope s(world());
    zv::GameObject& g = world().create("Player");
    zv::GameObject& cam = world().create("Main Camera", &g);
    cam.addComponent<zv::Camera>();
    return g.addComponent<FPSController>();
  }
};

TEST_F(LookTest, ClampAngleWrapsOnceThenClamps) {
  struct Case {
    float angle, min, max, want;
  };
  // One full turn at most is added or taken away before the limits apply: -370 becomes -10, while
  // -720 only gets to -360, which is already the lower limit.
  for (const Case& c : std::vector<Case>{{-370, -360, 360, -10},
                                         {370, -360, 360, 10},
                                         {-720, -360, 360, -360},
                                         {70, -60, 60, 60},
                                         {-61, -60, 60, -60},
                                         {15, -60, 60, 15}})
    EXPECT_FLOAT_EQ(FPSController::ClampAngle(c.angle, c.min, c.max), c.want) << c.angle;
}

TEST_F(LookTest, VerticalStopsAtTheLimitAndDraggingBackActsAtOnce) {
  FPSController& look = rig();
  frame();
  look.Aim({0.0f, 1.0f});  // 15 degrees up per frame
  frames(20);
  EXPECT_NEAR(look.turnY(), 60.0f, 0.01f);
  // Twenty frames at 15 degrees would ask for 300. Because the wanted turn is held at 60 too,
  // there is no excess to work off and a single frame of dragging down already lowers the view.
  EXPECT_FLOAT_EQ(look.wantedY(), 60.0f) << "the wanted turn is clamped too";
  look.Aim({0.0f, -1.0f});
  frame();
  EXPECT_LT(look.turnY(), 60.0f);
}

TEST_F(LookTest, HorizontalExcessMustBeUndoneAndAFullCircleSnapsToZero) {
  FPSController& look = rig();
  look.minimumX = -30.0f;
  look.maximumX = 30.0f;
  frame();
  look.Aim({1.0f, 0.0f});
  frames(10);  // 150 degrees wanted
  look.Aim({0.0f, 0.0f});
  // The turn trails the wanted angle, so it gets time to settle after the input stops.
  frames(30);
  EXPECT_FLOAT_EQ(look.turnX(), 30.0f);
  EXPECT_NEAR(look.wantedX(), 150.0f, 1e-3f) << "the horizontal wanted turn is not limited";
  look.Aim({-1.0f, 0.0f});
  // 150 - 75 leaves 75 wanted, still above the 30 degree limit, so the visible turn does not move.
  frames(5);  // 75 back: still beyond the limit
  look.Aim({0.0f, 0.0f});
  frames(30);
  EXPECT_FLOAT_EQ(look.turnX(), 30.0f);

  FPSController& free = rig();
  frame();
  free.Aim({1.0f, 0.0f});
  // The count bounds the loop, so a look that never gets to 300 fails the test instead of hanging
  // it.
  for (int i = 0; i < 200 && free.turnX() < 300.0f; ++i) frame();
  float last = free.turnX();
  bool snapped = false;
  for (int i = 0; i < 200 && !snapped; ++i) {
    frame();
    // The input still turns right, so a smaller angle than the frame before can only come from the
    // angles starting over.
    snapped = free.turnX() < last;
    last = free.turnX();
  }
  EXPECT_TRUE(snapped);
  EXPECT_LT(free.wantedX(), 30.0f) << "both angles start over past a full circle";
}

TEST_F(LookTest, HoldingTheBreathLeavesAboutAThirdOfTheSwayAfterTenFrames) {
  FPSController& look = rig();
  look.Noise = true;
  frame();
  look.Holdbreath(0.0f);
  frames(10);
  // Holdbreath sets a target, and the breath closes a tenth of the gap each frame: 1, 0.9, 0.81
  // and so on to about 0.349 after ten.
  EXPECT_NEAR(look.breath(), std::pow(0.9f, 10.0f), 1e-4f);
  EXPECT_NEAR(look.breath(), 0.35f, 0.01f);
}

TEST_F(LookTest, SwayOnlyWithNoiseAndTheKickFadesByATwentieth) {
  FPSController& look = rig();
  frames(30);
  // Noise is off unless set, and the sway is then exactly zero rather than merely small.
  EXPECT_EQ(look.swayX(), 0.0f);
  look.Noise = true;
  frames(30);
  EXPECT_NE(look.swayX(), 0.0f);
  look.Stun(10.0f);
  frame();
  // One frame keeps 95 hundredths of the kick: 10 x 0.95 = 9.5.
  EXPECT_FLOAT_EQ(look.stun(), 9.5f);
}

TEST_F(LookTest, DragRightAndUpTurnsTheHeadRightAndUp) {
  FPSController& look = rig();
  frame();
  look.Aim({0.2f, 0.2f});
  // Aim input stays in force until replaced, so three frames at 0.2 x 15 = 3 degrees ask for about
  // 9 each way. The sine of 9 degrees is about 0.156, clear of the 0.1 checked below.
  frames(3);
  look.Aim({0.0f, 0.0f});
  frames(30);
  const zv::Vec3 f = look.transform().forward();
  EXPECT_GT(f.x, 0.1f);
  EXPECT_GT(f.y, 0.1f);
}

class ControlsTest : public RifleFixture {
 public:
  struct Rig {
    FPSInputController* pc;
    FPSInputControllerMobile* touch;
  };
  Rig build() {
    zv::World::BuildScope s(world());
    zv::GameObject& g = world().create("Player");
    world().create("Main Camera", &g).addComponent<zv::Camera>();
    g.addComponent<FPSController>();
    // Braced initialisers run from left to right, so the desk controls are added before the touch
    // ones.
    Rig r{&g.addComponent<FPSInputController>(), &g.addComponent<FPSInputControllerMobile>()};
    auto& sel = g.addComponent<ControlSelector>();
    sel.m_PcControl = r.pc;
    sel.m_MobileControl = r.touch;
    return r;
  }
};

TEST_F(ControlsTest, TouchControlsByDefaultDeskControlsWhenAskedFor) {
  Rig a = build();
  frame();
  EXPECT_FALSE(a.pc->enabled());
  EXPECT_TRUE(a.touch->enabled());

  // The switch is a static, so it is set before the second rig is built and its selector wakes.
  ControlSelector::desktopControls = true;
  Rig b = build();
  frame();
  EXPECT_TRUE(b.pc->enabled());
  EXPECT_FALSE(b.touch->enabled());
}

TEST_F(ControlsTest, PadDragReachesTheLookScaledAndFlipped) {
  Rig r = build();
  r.touch->aimSize = {1.0f, 1.0f};
  frame();
  auto* look = r.touch->getComponent<FPSController>();
  input().touchDown(0, {600, 300});
  frame();
  input().touchMove(0, {610, 290});  // 10 right, 10 down the screen
  frame();
  // Ten pixels become 3.0, a factor of 0.3, and the vertical sign turns over because the pad
  // counts downwards while the look counts upwards.
  EXPECT_NEAR(look->aimInput().x, 3.0f, 1e-4f);
  EXPECT_NEAR(look->aimInput().y, -3.0f, 1e-4f);
}

}  // namespace


namespace {

class DeskControlsTest : public RifleFixture {
 public:
  struct Rig {
    FPSController* look;
    GunHanddle* holder;
    Gun* gun;
  };
  Rig build() {
    // Set ahead of the build, since the selector must find it when the pieces wake as the scope
    // closes.
    ControlSelector::desktopControls = true;
    zv::World::BuildScope s(world());
    zv::GameObject& g = world().create("Player");
    zv::GameObject& eye = world().create("Main Camera", &g);
    auto& cam = eye.addComponent<zv::Camera>();
    // The gun stays null until its model exists, which in turn needs the camera object as its
    // parent.
    Rig r{&g.addComponent<FPSController>(), &g.addComponent<GunHanddle>(), nullptr};
    r.holder->FPScamera = &cam;
    zv::GameObject& m = zv::rifle(0).buildModel(world(), &eye);
    r.gun = &m.addComponent<Gun>();
    r.gun->ZoomFOVLists = {20, 10, 5};
    auto& pc = g.addComponent<FPSInputController>();
    auto& touch = g.addComponent<FPSInputControllerMobile>();
    auto& sel = g.addComponent<ControlSelector>();
    sel.m_PcControl = &pc;
    sel.m_MobileControl = &touch;
    return r;
  }
};

TEST_F(DeskControlsTest, MouseButtonsWheelAndShiftReachTheRifle) {
  Rig r = build();
  frames(20);
  input().setAxisOverride("Mouse ScrollWheel", 0.1f);
  frame();
  // An override outlives the frame, so it is replaced before the next step; a lasting 0.1 would go
  // on stepping the zoom.
  input().setAxisOverride("Mouse ScrollWheel", std::nanf(""));
  EXPECT_EQ(r.gun->IndexZoom, 1) << "the wheel steps the zoom";
  input().mouseButton(1, true);
  frame();
  input().mouseButton(1, false);
  frame();
  EXPECT_TRUE(r.gun->Zooming) << "the right button raises the scope";
  input().keyEvent(zv::Key::LeftShift, true);
  frame();
  // This reads the target, which changes at once, and not the breath itself, which would need many
  // frames to get there.
  EXPECT_FLOAT_EQ(r.look->breathTarget(), 0.0f);
  input().keyEvent(zv::Key::LeftShift, false);
  frame();
  // Shift has to be held: without it the target returns to 1 on the very next frame.
  EXPECT_FLOAT_EQ(r.look->breathTarget(), 1.0f) << "set back every frame";
  input().mouseButton(0, true);
  frame();
  EXPECT_EQ(r.gun->state(), GunState::Cooldown) << "the left button fires";
  input().mouseButton(0, false);
  input().keyEvent(zv::Key::C, true);
  frame();
  EXPECT_EQ(r.gun->Offset, zv::Vec2(-1.0f, 0.0f));
}

class AimPoseTest : public RifleFixture {};

TEST_F(AimPoseTest, SecondButtonBringsTheSightPoseAndOneSoundPerHold) {
  zv::AudioSource* sound;
  AimScript* aim;
  zv::Camera* cam;
  {
    // The inner block closes the scope before the first frame, so the script wakes with its poses,
    // camera and sound assigned.
    zv::World::BuildScope s(world());
    zv::GameObject& g = world().create("Weapon");
    aim = &g.addComponent<AimScript>();
    aim->defaultPosition = {0.3f, -0.3f, 0.5f};
    aim->zoomPosition = {0.0f, -0.1f, 0.4f};
    cam = &world().create("GunCam").addComponent<zv::Camera>();
    aim->gunCamera = cam;
    sound = &g.addComponent<zv::AudioSource>();
    sound->clip = zv::SynthClips::get("Aim");
    aim->aimSound = sound;
  }
  input().mouseButton(1, true);
  frames(2);
  EXPECT_TRUE(sound->isPlaying());
  // With the two above this makes 60 frames, one second of holding. The clip has run out by then,
  // whereas one restarted every frame would still be playing.
  frames(58);
  EXPECT_FALSE(sound->isPlaying()) << "once per hold, not again every frame";
  EXPECT_LT(zv::distance(aim->transform().localPosition(), aim->zoomPosition), 0.01f);
  // Holding narrows the view to 30 degrees and letting go brings back 60; both are approached
  // gradually, hence the tolerances.
  EXPECT_NEAR(cam->fieldOfView, 30.0f, 0.1f);
  input().mouseButton(1, false);
  frames(60);
  EXPECT_LT(zv::distance(aim->transform().localPosition(), aim->defaultPosition), 0.01f);
  EXPECT_NEAR(cam->fieldOfView, 60.0f, 0.1f);
}

TEST_F(AimPoseTest, CameraBobRestsAboveItsRestPosition) {
  FPSController* look;
  zv::GameObject* eye;
  {
    zv::World::BuildScope s(world());
    zv::GameObject& g = world().create("Player");
    eye = &world().create("Main Camera", &g);
    eye->addComponent<zv::Camera>();
    look = &g.addComponent<FPSController>();
  }
  seconds(5.0f);
  // The camera is given no position of its own, so the 0.3 is height the bob adds when at rest.
  EXPECT_NEAR(eye->transform().localPosition().y, 0.3f, 0.01f);
  EXPECT_NEAR(eye->transform().localPosition().x, 0.0f, 1e-4f);
  (void)look;
}

TEST_F(AimPoseTest, RotatorSpinsAndPointsItsLineAtWhatItFaces) {
  gun_rotator* rot;
  zv::LineRenderer* line;
  {
    zv::World::BuildScope s(world());
    wall("Target", {0, 0, 20}, {50, 50, 1});
    zv::GameObject& g = world().create("Turret");
    rot = &g.addComponent<gun_rotator>();
    // With no speed the turret keeps facing along z, straight at the wall, while the ray is
    // checked.
    rot->smoothspeed = 0.0f;
    line = &world().create("Line").addComponent<zv::LineRenderer>();
    rot->inputRay = line;
  }
  frame();
  rot->DrawRay();
  ASSERT_EQ(line->points.size(), 2u);
  // The wall is centred at z = 20 and is 1 thick, so its near face lies at 19.5.
  EXPECT_NEAR(line->points[1].z, 19.5f, 1e-3f);
  rot->smoothspeed = 0.5f;
  const zv::Vec3 before = rot->transform().forward();
  frame();
  // At a speed of 0.5 a single frame turns it 5 degrees.
  EXPECT_NEAR(zv::angleBetween(before, rot->transform().forward()), 5.0f, 0.01f);
}

}  // namespace
