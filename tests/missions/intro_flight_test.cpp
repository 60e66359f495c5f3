// The intro flight and the orbit on a bare scene: a flight point, a target,
// the rig, the briefing panel and the intro camera with both components.
#include <gtest/gtest.h>

#include <utility>

#include "platform/render/camera.hpp"

#include <cmath>
#include <memory>
#include <string>

#include "core/animate_camera.hpp"
#include "core/camera_follow.hpp"
#include "core/game_keys.hpp"
#include "core/level_check.hpp"
#include "menus/levels_handler.hpp"
#include "platform/input/input.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "support/headless_fixture.hpp"

namespace {

// build() lays out the scene for one mission and flightSteps() flies the camera to its parking
// place; the tests then look at the rig, the briefing and the camera's existence to tell whether
// the hand-over has happened.
class IntroFlight : public zvtest::HeadlessFixture {
 public:
  // At 0.02 s a frame, 50 frames make a second, and counts of frames below can be read as counts
  // of physics steps.
  IntroFlight() : HeadlessFixture({.frameTime = 0.02f}) {}  // one physics step per frame

  // The camera starts `distance` units from the flight point along +x.
  void build(int mission, float distance, zv::Vec3 offset = zv::Vec3(0.0f)) {
    // The mission number is static and picks the tags and the rig's place, so it is set before
    // anything is created.
    LevelsHandler::lvl = mission;
    zv::World::BuildScope scope(world());
    point = &world().create("FlightPoint");
    point->setTag(tags::fp(mission));
    point->transform().setPosition(flightPoint);
    point->transform().setEulerAngles({0.0f, 30.0f, 0.0f});
    zv::GameObject& t = world().create("Target");
    t.setTag(tags::target(mission));
    t.transform().setPosition({0.0f, 0.0f, 150.0f});

    rig = &world().create("Player");
    // The rig and the briefing start inactive; finding them active later is the sign of a
    // hand-over.
    rig->setActive(false);
    briefing = &world().create("Briefing");
    briefing->setActive(false);
    setup = &world().create("LevelSetup").addComponent<LevelCheck>();
    setup->instructionpanel = briefing;

    camObj = &world().create("IntroCamera");
    camObj->transform().setPosition(flightPoint + zv::Vec3(distance, 0.0f, 0.0f));
    intro = &camObj->addComponent<AnimateCamera>();
    intro->Player = rig;
    intro->offset = offset;
    follow = &camObj->addComponent<CameraFollow>();
    follow->Player = rig;
    zv::GameObject& img = world().create("Showoff");
    img.setActive(false);
    image = &img.addComponent<zv::Image>();
    // A starting alpha that is neither 0 nor 1 makes the start of the fade visible as a drop from
    // 0.8.
    image->setAlpha(0.8f);
    follow->showoff = image;
    skip = &world().create("Skip").addComponent<zv::Button>();
    follow->skipbtn = skip;
  }

  // Frames until the camera stops moving or `limit`; counts the frames in
  // which it moved (the flight steps).
  int flightSteps(int limit, float* lastRatio = nullptr) {
    int steps = 0;
    // The lookup by name ends the loop once the camera has been destroyed.
    for (int i = 0; i < limit && camObj == world().find("IntroCamera"); ++i) {
      zv::Vec3 before = camObj->transform().position();
      float remaining = zv::distance(before, flightPoint);
      engine->runFrames(1);
      zv::Vec3 after = camObj->transform().position();
      // The flight moves on every second physics step, so frames without movement are expected and
      // not counted.
      if (after == before) continue;
      ++steps;
      // Returning here keeps the parking jump out of lastRatio: its remaining distance is 0 and
      // would overwrite the share of a normal step.
      if (after == flightPoint) return steps;
      if (lastRatio) *lastRatio = zv::distance(after, flightPoint) / remaining;
    }
    return steps;
  }

  // Looks the camera up by name and leaves camObj alone, since that pointer no longer leads to an
  // object after the hand-over.
  bool cameraGone() { return world().find("IntroCamera") == nullptr; }

  const zv::Vec3 flightPoint{10.0f, 40.0f, -20.0f};
  zv::GameObject* point = nullptr;
  zv::GameObject* rig = nullptr;
  zv::GameObject* briefing = nullptr;
  zv::GameObject* camObj = nullptr;
  LevelCheck* setup = nullptr;
  AnimateCamera* intro = nullptr;
  CameraFollow* follow = nullptr;
  zv::Image* image = nullptr;
  zv::Button* skip = nullptr;
};

TEST_F(IntroFlight, RemainingDistanceShrinksByTheSameShareUntilTheCameraParks) {
  struct Case {
    float distance;
    int steps;
  };
  // After n steps the distance is the start times 0.9775 to the power n. From 500 units it first
  // falls below one unit at n = 274 (about 0.98), and from 100 units at n = 203 (about 0.99); that
  // is the step that parks the camera.
  for (Case c : {Case{500.0f, 274}, Case{100.0f, 203}}) {
    fresh();
    build(1, c.distance);
    float ratio = 0.0f;
    // 274 steps on every second frame take about 548 frames, well inside the limit of 2000.
    EXPECT_EQ(flightSteps(2000, &ratio), c.steps) << c.distance;
    EXPECT_NEAR(ratio, 0.9775f, 1e-4f) << c.distance;
    EXPECT_EQ(camObj->transform().position(), flightPoint);
    // The camera keeps looking at the target while it flies.
    zv::Vec3 toTarget = zv::normalized(zv::Vec3(0, 0, 150) - camObj->transform().position());
    EXPECT_GT(glm::dot(camObj->transform().forward(), toTarget), 0.999f);
  }
}

TEST_F(IntroFlight, FlightMovesOnEverySecondPhysicsStepStartingWithTheSecond) {
  build(1, 500.0f);
  zv::Vec3 start = camObj->transform().position();
  engine->runFrames(1);
  EXPECT_EQ(camObj->transform().position(), start);
  engine->runFrames(1);
  zv::Vec3 second = camObj->transform().position();
  EXPECT_NE(second, start);
  engine->runFrames(1);
  EXPECT_EQ(camObj->transform().position(), second);
}

TEST_F(IntroFlight, ParkingHandsOverTenSecondsLaterOnce) {
  build(1, 100.0f);
  flightSteps(2000);
  ASSERT_FALSE(cameraGone());
  // Counted from the parking step: 495 frames are 9.9 s, and the 10 after them bring it to 10.1 s,
  // so the hand-over must fall in that short gap.
  engine->runFrames(495);  // 9.9 s
  EXPECT_FALSE(cameraGone());
  EXPECT_FALSE(rig->activeSelf());
  engine->runFrames(10);
  EXPECT_TRUE(cameraGone());
  EXPECT_TRUE(rig->activeSelf());
  EXPECT_TRUE(briefing->activeSelf());
  // The skip button does not linger over the briefing.
  EXPECT_FALSE(skip->gameObject().activeSelf());
}

TEST_F(IntroFlight, AnOffsetLongerThanOneUnitNeverParks) {
  // The camera comes to rest 3 units above the flight point, so the distance settles at 3 and does
  // not get under the one unit that parking needs.
  build(1, 100.0f, {0.0f, 3.0f, 0.0f});
  // 3000 frames at 0.02 s are 60 s, far longer than a parked flight and its ten seconds of waiting
  // would take from this distance.
  engine->runFrames(60 * 50);
  EXPECT_FALSE(cameraGone());
  EXPECT_NEAR(zv::distance(camObj->transform().position(), flightPoint), 3.0f, 0.01f);
  // With no parking there is no timed hand-over, and the skip is the way out.
  intro->skipbtn();
  engine->runFrames(1);
  EXPECT_TRUE(cameraGone());
}

TEST_F(IntroFlight, SkipDuringTheFlightHandsOverAtOnceWithTheRigInPlace) {
  build(4, 500.0f);
  // 0.8 s into a flight that takes about 11 s, so the camera is still far from its parking place.
  engine->runFrames(40);
  intro->skipbtn();
  engine->runFrames(1);
  EXPECT_TRUE(cameraGone());
  EXPECT_TRUE(rig->activeSelf());
  EXPECT_TRUE(briefing->activeSelf());
  EXPECT_FALSE(skip->gameObject().activeSelf());
  EXPECT_TRUE(zv::approxEqual(rig->transform().position(), {-20.36f, 20.21f, -212.6f}));
  // Angles are compared by their difference, since -90 and 270 degrees are the same heading.
  EXPECT_NEAR(zv::deltaAngle(rig->transform().eulerAngles().y, -90.0f), 0.0f, 1e-3f);
}

TEST_F(IntroFlight, MarkersOfAnyMissionStartTheTurnOrTheOrbit) {
  build(1, 500.0f);
  engine->runFrames(2);
  zv::GameObject& other = world().create("OtherPoint");
  other.setTag("fp7");
  zv::BoxCollider& box = other.addComponent<zv::BoxCollider>();
  // The trigger is called directly, so no collision has to be arranged. The mission is 1 and the
  // tag is that of mission 7, yet the final turn must start.
  intro->onTriggerEnter(box);
  EXPECT_TRUE(intro->inposition);
  EXPECT_FALSE(intro->camerarot);

  zv::GameObject& unrelated = world().create("Lamp");
  unrelated.setTag("fp11");
  intro->onTriggerEnter(unrelated.addComponent<zv::BoxCollider>());
  EXPECT_FALSE(intro->camerarot);

  zv::GameObject& marker = world().create("HandOver");
  marker.setTag("fpr3");
  // A hand-over marker ends the flight's part: the flight component switches itself off and the
  // orbit component takes the camera.
  intro->onTriggerEnter(marker.addComponent<zv::BoxCollider>());
  EXPECT_TRUE(intro->camerarot);
  EXPECT_FALSE(intro->enabled());
  EXPECT_TRUE(follow->enabled());
}

TEST_F(IntroFlight, FinalTurnBlendsTowardsTheFlightPointByGameTime) {
  build(1, 500.0f);
  // Set directly in place of meeting a marker, so the turn is in force from the first frame.
  intro->inposition = true;
  engine->runFrames(1000);  // 20 s: the blend factor is 0.025
  zv::Transform& t = camObj->transform();
  zv::Quat look = zv::lookRotation(zv::Vec3(0, 0, 150) - t.position());
  zv::Quat goal = point->transform().rotation();
  // If the rotation lies on the way from `look` to `goal`, its angle from `look` divided by the
  // whole angle is the blend factor. `look` is worked out from the position after the run, since
  // it depends on where the camera has got to.
  float toLook = zv::angleBetween(t.rotation(), look);
  float all = zv::angleBetween(look, goal);
  EXPECT_NEAR(toLook / all, 0.025f, 0.002f);
}

// The orbit begins with the hand-over marker; times are from its first step.
TEST_F(IntroFlight, OrbitShowsTheImageFadesAtTwelveAndHandsOverAtFifteenPointOne) {
  build(5, 300.0f);
  engine->runFrames(1);
  zv::GameObject& marker = world().create("HandOver");
  marker.setTag(tags::fpr(5));
  intro->onTriggerEnter(marker.addComponent<zv::BoxCollider>());
  const zv::Vec3 centre(0, 0, 150);
  // Measured before the orbit's first step and used below as the radius the circle has to keep.
  const float radius = zv::distance(camObj->transform().position(), centre);
  // The camera (and the flight on it) is destroyed at the hand-over: held by
  // a Ref, which reads as empty then, never through the raw pointer.
  const zv::Ref<AnimateCamera> flight(intro);

  engine->runFrames(1);  // the orbit's first step
  EXPECT_TRUE(image->gameObject().activeSelf());
  struct Mark {
    float seconds;  // since the first step
    // Whether the camera should still exist, which is to say that the hand-over has not happened
    // yet.
    bool camera;
    bool shown;
    float alphaMin, alphaMax;
  };
  // The image keeps its 0.8 until 12 s, when the fade starts again from 0 and takes about 3 s: 1.5
  // s in, at 13.5 s, alpha is near 0.5. By 15.06 s it is full and the image hidden, and by 15.12 s
  // the camera is gone. The upper bound of 1.1 leaves room for the last step to overshoot.
  const Mark marks[] = {
      {1.0f, true, true, 0.8f, 0.8f},     {11.9f, true, true, 0.8f, 0.8f},
      {12.1f, true, true, 0.0f, 0.1f},    {13.5f, true, true, 0.45f, 0.55f},
      {15.06f, true, false, 0.99f, 1.1f}, {15.12f, false, false, 0.99f, 1.1f},
  };
  float now = 0.0f;
  for (const Mark& m : marks) {
    // Runs just the frames since the previous mark, for example 50 to reach 1.0 s and 545 more to
    // reach 11.9 s. Rounding keeps a quotient slightly under a whole number from losing a frame.
    engine->runFrames(static_cast<int>(std::lround((m.seconds - now) / 0.02f)));
    now = m.seconds;
    EXPECT_EQ(!cameraGone(), m.camera) << m.seconds;
    EXPECT_EQ(image->gameObject().activeSelf(), m.shown) << m.seconds;
    EXPECT_GE(image->alpha(), m.alphaMin) << m.seconds;
    EXPECT_LE(image->alpha(), m.alphaMax) << m.seconds;
    if (m.camera) {
      // Circling: the camera stays about as far from the target as it began.
      EXPECT_NEAR(zv::distance(camObj->transform().position(), centre), radius, radius * 0.05f) << m.seconds;
    }
  }
  EXPECT_TRUE(rig->activeSelf());
  EXPECT_TRUE(briefing->activeSelf());
  EXPECT_EQ(flight.get(), nullptr);
}

// The orbit's lens closes in on the target (a man 350 units away stands a
// seventh of the picture's height within a few seconds, not a few pixels)
// while the orbit keeps the path it would have with any lens.
TEST_F(IntroFlight, OrbitFramesTheTargetLargeWithoutMovingTheCamerasPath) {
  // Plays the same four seconds of orbit with or without a lens on the camera, and returns where
  // the camera ended and how much of the picture's height the target fills. Without a lens the
  // share stays 0 and is not used.
  auto orbit = [&](bool lens) {
    build(5, 300.0f);
    zv::Camera* cam = lens ? &camObj->addComponent<zv::Camera>() : nullptr;
    if (cam) cam->fieldOfView = 55.0f;
    engine->runFrames(1);
    zv::GameObject& marker = world().create("HandOver");
    marker.setTag(tags::fpr(5));
    intro->onTriggerEnter(marker.addComponent<zv::BoxCollider>());
    engine->runFrames(static_cast<int>(4.0f / 0.02f));
    float share = 0.0f;
    if (cam) {
      const zv::Vec3 feet(0, 0, 150), head(0, 1.8f, 150);
      // The height on screen between feet and a head 1.8 units up, as a share of the height of the
      // picture.
      share = (cam->worldToScreenPoint(head).y - cam->worldToScreenPoint(feet).y) / cam->targetSize().y;
    }
    return std::pair{camObj->transform().position(), share};
  };
  const auto [withLens, share] = orbit(true);
  fresh();
  const auto [without, unused] = orbit(false);
  EXPECT_GT(share, 0.12f) << "the target is still a few pixels tall";
  EXPECT_LT(share, 0.2f);
  // Exact equality is meant: both runs take the same steps, so a difference could come only from
  // the lens.
  EXPECT_EQ(withLens, without) << "the lens moved the orbit";

  struct Case {
    float distance, fov;
  };
  // The lens aims for 1.8 units to fill 0.15 of the picture, so the view must be 12 units high. At
  // 40 units that is twice the arctangent of 6/40, or 17.06 degrees. At 400 it would be about 1.7,
  // raised to the minimum of 2; at 2 units it would be about 143, cut to the maximum of 55.
  for (const Case& c : {Case{400.0f, 2.0f}, Case{40.0f, 17.06f}, Case{2.0f, 55.0f}})
    EXPECT_NEAR(CameraFollow::framingFieldOfView(c.distance, 0.15f, 2.0f, 55.0f), c.fov, 0.05f) << c.distance;
}

TEST_F(IntroFlight, FadeWithAFrameLongerThanItsDurationEndsInOneStep) {
  build(1, 300.0f);
  engine->runFrames(1);
  follow->showoff->gameObject().setActive(true);
  follow->startCoroutine(follow->FadeTextToFullAlpha(0.01f, follow->showoff));
  // No frame has run since the start, so the coroutine's first step happens inside
  // startCoroutine(). One 0.02 s frame is twice the 0.01 s duration, which can carry alpha past 1,
  // hence "at least".
  EXPECT_GE(image->alpha(), 1.0f);
  // The sequence looks again on a later frame and then hides the image.
  engine->runFrames(2);
  EXPECT_FALSE(image->gameObject().activeSelf());
}

TEST_F(IntroFlight, KeySHandsOverOnlyInTheFollowCamerasFirstFrame) {
  for (bool firstFrame : {true, false}) {
    fresh();
    build(1, 500.0f);
    // Three frames put the key press after the follow camera's first frame, where it must have no
    // effect.
    if (!firstFrame) engine->runFrames(3);
    engine->input().keyEvent(zv::Key::S, true);
    engine->runFrames(1);
    engine->input().keyEvent(zv::Key::S, false);
    engine->runFrames(1);
    // Both outcomes are tied to the same flag: a press in the first frame removes the camera and
    // wakes the rig, and a later one does neither.
    EXPECT_EQ(cameraGone(), firstFrame);
    EXPECT_EQ(rig->activeSelf(), firstFrame);
  }
}

TEST_F(IntroFlight, BothCamerasPlaceTheRigAndTheLastWordIsTheSame) {
  struct Case {
    int mission;
    zv::Vec3 position;
    float heading;  // NAN: the authored heading stays
  };
  const Case cases[] = {
      {1, {90.69f, 27.42f, -46.56f}, 0.0f},   {2, {356.02f, 35.0f, 62.0f}, -100.0f},
      {3, {-280.2f, 29.43f, -411.0f}, NAN},   {6, {-39.34f, 35.5f, -420.25f}, 160.0f},
      {8, {-258.0f, 18.8f, 66.48f}, 130.0f},  {10, {-125.6f, 16.25f, 300.0f}, 0.0f},
  };
  for (const Case& c : cases) {
    fresh();
    build(c.mission, 300.0f);
    // 45 degrees is none of the headings in the table, so it shows whether a mission sets its own
    // heading or, as mission 3 does, leaves the one it finds.
    rig->transform().setEulerAngles({0.0f, 45.0f, 0.0f});
    engine->runFrames(1);
    EXPECT_TRUE(zv::approxEqual(rig->transform().position(), c.position)) << c.mission;
    float want = std::isnan(c.heading) ? 45.0f : c.heading;
    EXPECT_NEAR(zv::deltaAngle(rig->transform().eulerAngles().y, want), 0.0f, 1e-3f) << c.mission;
  }
}

TEST_F(IntroFlight, PositioningFacesTheSnipersAreaOnlyInMissionThree) {
  for (int mission : {3, 4}) {
    fresh();
    LevelsHandler::lvl = mission;
    zv::GameObject& t = world().create("Snipers");
    // The target carries mission 3's tag in both passes, so the mission number is the one thing
    // that differs.
    t.setTag(tags::target(3));
    t.transform().setPosition({100.0f, 0.0f, 0.0f});
    zv::GameObject& g = world().create("Area");
    // No frame is run before the check, so the turn has to happen as the component is added; the
    // target must already be in place. From the origin it lies along +x, which is a heading of 90
    // degrees, while 0 means the object was not turned.
    g.addComponent<positioning>();
    EXPECT_NEAR(g.transform().eulerAngles().y, mission == 3 ? 90.0f : 0.0f, 1e-3f) << mission;
  }
}

}  // namespace
