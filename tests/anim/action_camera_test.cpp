// The action camera: what the bullet tells it, switching it and its camera
// on and off, and following a bullet while on.
#include <gtest/gtest.h>

#include "anim/anim_fixture.hpp"
#include "platform/render/camera.hpp"
#include "platform/services/action_camera.hpp"

namespace {

using animtest::AnimFixture;

class ActionCameraTest : public AnimFixture {
 protected:
  ActionCameraTest() {
    zv::World::BuildScope s(engine->world());
    camObj = &engine->world().create("AS_ActionCamera");
    cam = &camObj->addComponent<zv::Camera>();
    action = &camObj->addComponent<zv::ActionCamera>();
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
  frames(1);
  action->hit(*bullet, target, {0, 1.1f, 49.8f});
  action->finished(*bullet);

  const auto& ev = action->events();
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0].kind, zv::ActionEventKind::TargetAhead);
  EXPECT_EQ(ev[0].target.get(), target);
  EXPECT_NEAR(ev[0].distance, 50.0f, 0.05f);
  EXPECT_EQ(ev[1].kind, zv::ActionEventKind::Hit);
  EXPECT_FLOAT_EQ(ev[1].point.z, 49.8f);
  EXPECT_GT(ev[1].time, ev[0].time);
  EXPECT_EQ(ev[2].kind, zv::ActionEventKind::Finished);
  EXPECT_EQ(action->count(zv::ActionEventKind::Hit), 1u);
  EXPECT_EQ(action->currentBullet(), nullptr) << "a finished bullet is no longer followed";

  // The record outlives the objects it names.
  engine->world().destroyImmediate(*target);
  EXPECT_EQ(action->last(zv::ActionEventKind::Hit)->target.get(), nullptr);
  EXPECT_EQ(action->last(zv::ActionEventKind::Hit)->targetName, "Target_L1");
}

TEST_F(ActionCameraTest, TransformAndDistanceFormAndTheListStaysShort) {
  action->targetAhead(bullet, target->transform(), 42.0f);
  EXPECT_FLOAT_EQ(action->last(zv::ActionEventKind::TargetAhead)->distance, 42.0f);
  for (size_t i = 0; i < zv::ActionCamera::kMaxEvents + 10; ++i) action->finished(*bullet);
  EXPECT_EQ(action->events().size(), zv::ActionCamera::kMaxEvents);
  EXPECT_EQ(action->events().front().kind, zv::ActionEventKind::Finished) << "the oldest went first";
  action->clearEvents();
  EXPECT_TRUE(action->events().empty());
}

TEST_F(ActionCameraTest, SwitchingItOnSwitchesItsCameraWithTheFieldOfView) {
  frames(1);
  EXPECT_FALSE(cam->enabled());
  // What the enemy archive does for the last gunman.
  action->setEnabled(true);
  cam->fieldOfView = 100.0f;
  frames(1);
  EXPECT_TRUE(cam->enabled());
  EXPECT_FLOAT_EQ(action->fieldOfView, 100.0f);
  action->setFieldOfView(80.0f);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 80.0f);
  action->setEnabled(false);
  EXPECT_FALSE(cam->enabled());
}

TEST_F(ActionCameraTest, WhileOnItRidesBehindTheBulletLookingAtTheTarget) {
  action->setEnabled(true);
  bullet->transform().setPosition({0, 1, 10});
  action->targetAhead(*bullet, *target, target->transform().position());
  frames(1);
  const zv::Vec3 p = camObj->transform().position();
  EXPECT_LT(p.z, 10.0f) << "behind the bullet";
  EXPECT_GT(glm::dot(camObj->transform().forward(), zv::normalized(target->transform().position() - p)), 0.99f);
  // A bullet that is gone leaves the camera where it was.
  engine->world().destroyImmediate(*bullet);
  frames(1);
  EXPECT_EQ(camObj->transform().position(), p);
}

}  // namespace

namespace {

class ActionCameraPrefabTest : public AnimFixture {};

TEST_F(ActionCameraPrefabTest, IsNamedForTheSceneAndStartsSwitchedOff) {
  zv::GameObject& g = zv::buildActionCamera(engine->world());
  frames(1);
  EXPECT_EQ(engine->world().findAny("AS_ActionCamera"), &g);
  auto* a = zv::ActionCamera::find(engine->world());
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->enabled());
  EXPECT_FALSE(a->camera()->enabled());
  EXPECT_NE(zv::Camera::main(engine->world()), a->camera()) << "it never takes over the player's view by itself";
  a->setEnabled(true);
  EXPECT_TRUE(a->camera()->enabled());
}

}  // namespace
