// The action camera: what the bullet tells it, arming it, following a shot
// in slow motion to its hit and back, and the tap that skips it.
#include <gtest/gtest.h>

#include "anim/anim_fixture.hpp"
#include "platform/render/camera.hpp"
#include "platform/services/action_camera.hpp"

namespace {

using animtest::AnimFixture;

// The rig is a camera object found by its name, a bullet and a target. The tests call what the
// bullet would call, in the order targetAhead, hit, finished, and then read the phase, the camera
// and the time scale.
class ActionCameraTest : public AnimFixture {
 protected:
  ActionCameraTest() {
    zv::World::BuildScope s(engine->world());
    camObj = &engine->world().create("AS_ActionCamera");
    cam = &camObj->addComponent<zv::Camera>();
    action = &camObj->addComponent<zv::ActionCamera>();
    // The component starts switched off, so a test that wants live shots followed must enable it
    // first. Events are recorded even while it is off.
    action->setEnabled(false);
    bullet = &engine->world().create("Bullet");
    target = &engine->world().create("Target_L1");
    target->transform().setPosition({0, 1, 50});
  }
  zv::GameObject* camObj = nullptr;
  zv::Camera* cam = nullptr;
  zv::ActionCamera* action = nullptr;
  zv::GameObject* bullet = nullptr;
  zv::GameObject* target = nullptr;
};

TEST_F(ActionCameraTest, RecordsWhatTheBulletTellsItInOrder) {
  frames(1);
  EXPECT_EQ(zv::ActionCamera::find(engine->world()), action) << "found by its object's name, even switched off";
  action->targetAhead(*bullet, *target, {0, 1.2f, 50});
  // A frame between the two calls moves the clock on; without it both events would carry the same
  // time and the strict comparison below would fail.
  frames(1);
  action->hit(*bullet, target, {0, 1.1f, 49.8f});
  action->finished(*bullet);

  const auto& ev = action->events();
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0].kind, zv::ActionEventKind::TargetAhead);
  EXPECT_EQ(ev[0].target.get(), target);
  // The bullet is at the origin and the aim point at (0, 1.2, 50), about 50.014 away, which is
  // within the tolerance.
  EXPECT_NEAR(ev[0].distance, 50.0f, 0.05f);
  EXPECT_EQ(ev[1].kind, zv::ActionEventKind::Hit);
  EXPECT_FLOAT_EQ(ev[1].point.z, 49.8f);
  EXPECT_GT(ev[1].time, ev[0].time);
  EXPECT_EQ(ev[2].kind, zv::ActionEventKind::Finished);
  EXPECT_EQ(action->count(zv::ActionEventKind::Hit), 1u);
  EXPECT_EQ(action->currentBullet(), nullptr) << "a finished bullet is no longer followed";

  // The record outlives the objects it names.
  engine->world().destroyImmediate(*target);
  // The event refers to its target in a way that turns null when the object is destroyed, and
  // keeps the name as its own copy. Code reading old events must check target.get() before using
  // it.
  EXPECT_EQ(action->last(zv::ActionEventKind::Hit)->target.get(), nullptr);
  EXPECT_EQ(action->last(zv::ActionEventKind::Hit)->targetName, "Target_L1");
}

// This form of targetAhead() takes the distance from the caller, so 42 is stored although the
// target stands about 50 away.
TEST_F(ActionCameraTest, TransformAndDistanceFormAndTheListStaysShort) {
  action->targetAhead(bullet, target->transform(), 42.0f);
  EXPECT_FLOAT_EQ(action->last(zv::ActionEventKind::TargetAhead)->distance, 42.0f);
  // With the targetAhead above, kMaxEvents + 11 events are added, so eleven are dropped from the
  // front: the TargetAhead and the first ten Finished.
  for (size_t i = 0; i < zv::ActionCamera::kMaxEvents + 10; ++i) action->finished(*bullet);
  EXPECT_EQ(action->events().size(), zv::ActionCamera::kMaxEvents);
  EXPECT_EQ(action->events().front().kind, zv::ActionEventKind::Finished) << "the oldest went first";
  action->clearEvents();
  EXPECT_TRUE(action->events().empty());
}

// Enabling arms the camera and changes nothing on screen. The view and the slow motion start
// inside the targetAhead() call, without waiting for a frame.
TEST_F(ActionCameraTest, SwitchedOnItWaitsForTheNextShotBeforeTakingTheView) {
  frames(1);
  // What the enemy archive does for the last gunman.
  action->setEnabled(true);
  action->setFieldOfView(100.0f);
  frames(3);
  EXPECT_FALSE(cam->enabled()) << "armed, not yet showing";
  EXPECT_FLOAT_EQ(engine->time().timeScale(), 1.0f);

  action->targetAhead(*bullet, *target, {0, 1.2f, 50});
  EXPECT_TRUE(cam->enabled());
  EXPECT_FLOAT_EQ(cam->fieldOfView, 100.0f);
  EXPECT_EQ(action->phase(), zv::ShotPhase::Following);
  EXPECT_LT(engine->time().timeScale(), 1.0f) << "slow motion";
  // A second bullet while the first is shown is not followed.
  zv::GameObject& other = engine->world().create("Bullet2");
  action->targetAhead(other, *target, {0, 1.2f, 50});
  EXPECT_EQ(action->shotsShown(), 1u);

  // Switching the component off in the middle of a shot has to undo both effects at once, or the
  // game would be left in slow motion behind a camera nobody controls.
  action->setEnabled(false);
  EXPECT_FALSE(cam->enabled());
  EXPECT_FALSE(action->showingShot());
  EXPECT_FLOAT_EQ(engine->time().timeScale(), 1.0f) << "game time back to its pace";
}

TEST_F(ActionCameraTest, RidesBehindTheBulletThenHoldsOnTheHitAndHandsBack) {
  action->setEnabled(true);
  bullet->transform().setPosition({0, 1, 10});
  action->targetAhead(*bullet, *target, target->transform().position());
  frames(1);
  const zv::Vec3 p = camObj->transform().position();
  EXPECT_LT(p.z, 10.0f) << "behind the bullet";
  // Both vectors have length one, so a dot product above 0.99 means that the camera looks within
  // about eight degrees of the target.
  EXPECT_GT(glm::dot(camObj->transform().forward(), zv::normalized(target->transform().position() - p)), 0.99f);

  // The hit: a cut to a view of the point, time running slowly while the
  // body falls, then back to the player's view at the old pace.
  const zv::Vec3 hitAt{0, 1.1f, 49.8f};
  action->hit(*bullet, target, hitAt);
  EXPECT_EQ(action->phase(), zv::ShotPhase::Impact);
  EXPECT_FLOAT_EQ(engine->time().timeScale(), action->impactScale);
  frames(1);
  const zv::Vec3 q = camObj->transform().position();
  EXPECT_LT(zv::distance(q, hitAt), 6.0f);
  EXPECT_GT(glm::dot(camObj->transform().forward(), zv::normalized(hitAt - q)), 0.99f);
  // The hold is counted in real seconds although the game is slowed, so a change of impactScale
  // does not alter how long the view stays. The two waits stop shortly before its end and shortly
  // after it.
  seconds(action->impactHold - 0.1f);
  EXPECT_TRUE(cam->enabled());
  seconds(0.2f);
  EXPECT_FALSE(cam->enabled());
  // The camera returns to Armed and not to off, so the next shot can be followed without enabling
  // it again.
  EXPECT_EQ(action->phase(), zv::ShotPhase::Armed);
  EXPECT_FLOAT_EQ(engine->time().timeScale(), 1.0f);
}

// The bullet vanishes with neither hit() nor finished() called. The camera has to notice this on
// its next frame and hold the last place for missHold; otherwise it would stay in slow motion
// waiting for a hit.
TEST_F(ActionCameraTest, AShotThatMeetsNothingEndsWhereTheBulletStopped) {
  action->setEnabled(true);
  bullet->transform().setPosition({0, 1, 10});
  action->targetAhead(*bullet, *target, target->transform().position());
  frames(1);
  engine->world().destroyImmediate(*bullet);
  frames(1);
  EXPECT_EQ(action->phase(), zv::ShotPhase::Impact);
  seconds(action->missHold + 0.1f);
  EXPECT_EQ(action->phase(), zv::ShotPhase::Armed);
  EXPECT_FALSE(cam->enabled());
}

TEST_F(ActionCameraTest, ATapSkipsButAFingerOnTheAimPadDoesNot) {
  action->setEnabled(true);
  action->targetAhead(*bullet, *target, target->transform().position());
  // A drag: down, moved far, still down after the tap time.
  input().touchDown(1, {300, 300});
  frames(1);
  // The finger travels about 124 pixels and stays down for half a second, so its release must not
  // count as a tap.
  input().touchMove(1, {420, 330});
  seconds(0.5f);
  input().touchUp(1, {420, 330});
  frames(2);
  EXPECT_TRUE(action->showingShot());
  tap({640, 360});
  EXPECT_FALSE(action->showingShot());
  EXPECT_FALSE(cam->enabled());
  EXPECT_FLOAT_EQ(engine->time().timeScale(), 1.0f);
}

// The camera puts the old time scale back only if its own value is still in force. Writing 1 here
// regardless would set a paused game running again.
TEST_F(ActionCameraTest, LeavesTheTimeScaleToWhoeverChangedItMeanwhile) {
  action->setEnabled(true);
  action->targetAhead(*bullet, *target, target->transform().position());
  engine->time().setTimeScale(0.0f);  // the pause button
  action->skip();
  EXPECT_FLOAT_EQ(engine->time().timeScale(), 0.0f);
}

// A shot already over, shown from its path: the world stands still while the
// camera rides the path to the hit, then the fall plays slowly and the view
// goes back; the camera is left switched off as it was found.
TEST_F(ActionCameraTest, ReplaysARecordedFlightWithTheWorldStoppedThenHandsBack) {
  frames(1);
  const zv::Vec3 hitAt{0, 1.1f, 50.0f};
  // A path needs at least two points. A refused replay returns false, and the camera is still free
  // for the proper one that follows.
  EXPECT_FALSE(action->replay({{0, 1, 0}}, hitAt)) << "one point is no flight";
  ASSERT_TRUE(action->replay({{0, 1, 0}, {0, 1, 20}, hitAt}, hitAt));
  // replay() switches the component on by itself and remembers that it was off, which decides the
  // state it is left in at the end.
  EXPECT_TRUE(action->enabled());
  EXPECT_TRUE(cam->enabled());
  EXPECT_TRUE(action->replaying());
  EXPECT_FLOAT_EQ(engine->time().timeScale(), 0.0f);
  EXPECT_FALSE(action->replay({{0, 1, 0}, hitAt}, hitAt)) << "one shot at a time";
  const double gameTime = engine->time().time();

  // The time scale is 0, so the ride has to advance on real time. Half of followSeconds brings the
  // point somewhere between z = 5 and the hit at z = 50.
  seconds(action->followSeconds * 0.5f);
  const zv::Vec3 mid = action->replayPoint();
  EXPECT_GT(mid.z, 5.0f);
  EXPECT_LT(mid.z, hitAt.z);
  const zv::Vec3 p = camObj->transform().position();
  EXPECT_LT(p.z, mid.z) << "behind the bullet";
  EXPECT_GT(glm::dot(camObj->transform().forward(), zv::normalized(hitAt - p)), 0.99f);
  EXPECT_DOUBLE_EQ(engine->time().time(), gameTime) << "no game time passes during the ride";

  seconds(action->followSeconds * 0.5f + 0.1f);
  EXPECT_EQ(action->phase(), zv::ShotPhase::Impact);
  EXPECT_FLOAT_EQ(engine->time().timeScale(), action->impactScale);
  // The previous wait already ran about 0.1 s into the impact view, so one full impactHold from
  // here goes past its end.
  seconds(action->impactHold);
  EXPECT_EQ(action->phase(), zv::ShotPhase::Armed);
  EXPECT_FALSE(cam->enabled());
  EXPECT_FALSE(action->enabled()) << "switched off again, as it was before the replay";
  EXPECT_FLOAT_EQ(engine->time().timeScale(), 1.0f);
}

// With liveShots false the bullet's calls no longer take the view, even though the camera is
// enabled, but replay() still works.
TEST_F(ActionCameraTest, ATapEndsAReplayAndAnArmedCameraWithoutLiveShotsWaits) {
  action->setEnabled(true);
  action->liveShots = false;
  action->targetAhead(*bullet, *target, target->transform().position());
  action->hit(*bullet, target, target->transform().position());
  EXPECT_FALSE(action->showingShot()) << "a shot in flight is not followed";
  ASSERT_TRUE(action->replay({{0, 1, 0}, {0, 1, 50}}, {0, 1, 50}));
  frames(2);
  tap({640, 360});
  EXPECT_FALSE(action->showingShot());
  EXPECT_FLOAT_EQ(engine->time().timeScale(), 1.0f);
  // Ending a replay restores the earlier enabled state rather than always switching off; compare
  // the replay test above, which began with the component off.
  EXPECT_TRUE(action->enabled()) << "it was armed before the replay and stays so";
}

}  // namespace

namespace {

// Built on the plain rig because the other fixture already creates an object named
// AS_ActionCamera, and the lookups by name here must find the one from buildActionCamera().
class ActionCameraPrefabTest : public AnimFixture {};

TEST_F(ActionCameraPrefabTest, IsNamedForTheSceneAndStartsSwitchedOff) {
  zv::GameObject& g = zv::buildActionCamera(engine->world());
  frames(1);
  EXPECT_EQ(engine->world().findAny("AS_ActionCamera"), &g);
  auto* a = zv::ActionCamera::find(engine->world());
  // The lookup returns a pointer that may be null, so the test stops here before using it.
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->enabled());
  EXPECT_FALSE(a->camera()->enabled());
  EXPECT_NE(zv::Camera::main(engine->world()), a->camera()) << "it never takes over the player's view by itself";
  a->setEnabled(true);
  frames(1);
  EXPECT_FALSE(a->camera()->enabled()) << "switched on, it waits for a shot";
}

}  // namespace
