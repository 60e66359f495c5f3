// Each authored mission opens with its own group and only that one: its
// target, escape point and finish zone, crowd and alarm volume, traffic, the
// intro flight's markers and the camera's start; the rig on its roof.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/audiences_archive.hpp"
#include "actors/car_follow_path.hpp"
#include "core/animate_camera.hpp"
#include "core/camera_follow.hpp"
#include "core/game_handler.hpp"
#include "core/game_keys.hpp"
#include "core/level_check.hpp"
#include "core/missions.hpp"
#include "mission_fixture.hpp"
#include "platform/physics/collider.hpp"
#include "scenes/city/city.hpp"
#include "scenes/missions/mission_kit.hpp"

namespace {

class MissionGroups : public MissionScene, public ::testing::WithParamInterface<int> {};

zv::GameObject* group(zv::World& w, int n) { return w.findPath("/Missions/Level" + std::to_string(n)); }

bool inGroup(const zv::GameObject* g, const zv::GameObject* grp) {
  for (; g; g = g->parent())
    if (g == grp) return true;
  return false;
}

// The row names the group; the snipers' missions and the VIP are still bare.
TEST(MissionGroupNames, EachRowsGroupHasItsBuilderOnceAuthored) {
  for (const Mission& m : missions::all())
    EXPECT_NE(missionGroupBuilder(m.group), nullptr) << m.number << " " << m.group;
  EXPECT_EQ(missionGroupBuilder("NoSuchGroup"), nullptr);
  EXPECT_EQ(missionGroupBuilder(""), nullptr);
}

TEST_P(MissionGroups, OpensWithItsOwnGroupOnly) {
  const int n = GetParam();
  open(n);
  const MissionSite& site = missionSite(n);
  for (int m = 1; m <= 10; ++m) {
    ASSERT_NE(group(world(), m), nullptr) << m;
    EXPECT_EQ(group(world(), m)->activeSelf(), m == n) << "group " << m << " in mission " << n;
    // The others are made only if something needs them.
    if (m != n) {
      EXPECT_TRUE(group(world(), m)->children().empty()) << "group " << m << " in mission " << n;
    }
  }
  zv::GameObject* own = group(world(), n);

  std::vector<std::string> targets{tags::target(n)};
  if (n == 2) targets.push_back(std::string(tags::Target_L2nd));
  for (const std::string& tag : targets) {
    zv::GameObject* t = world().findWithTag(tag);
    ASSERT_NE(t, nullptr) << tag;
    EXPECT_TRUE(inGroup(t, own)) << tag;
  }

  zv::GameObject* escape = world().findWithTag(tags::finish(n));
  ASSERT_NE(escape, nullptr);
  EXPECT_TRUE(inGroup(escape, own));
  // The finish zone: on the escape point, except for the bomber, whose zone
  // sits at the crowd he walks to while the crowd runs for the escape point.
  ASSERT_NE(GameHandler::instance.get(), nullptr);
  EXPECT_TRUE(inGroup(&GameHandler::instance->gameObject(), own));
  if (n != 7) EXPECT_EQ(GameHandler::instance.get(), escape->getComponent<GameHandler>());
  else EXPECT_GT(zv::distance(GameHandler::instance->transform().position(), escape->transform().position()), 10.0f);

  // The crowd: an alarm volume and bystanders tagged "other" that it sends running.
  AudiencesArchive* crowd = AudiencesArchive::instance.get();
  ASSERT_NE(crowd, nullptr);
  EXPECT_TRUE(inGroup(&crowd->gameObject(), own));
  EXPECT_NE(crowd->getComponent<zv::SphereCollider>(), nullptr);
  EXPECT_GE(crowd->audiencearchive.size(), 10u);
  for (const auto& p : crowd->audiencearchive) EXPECT_EQ(p->tag(), "other");

  int cars = 0;
  for (CarFollowPath* c : own->getComponentsInChildren<CarFollowPath>()) cars += c->target.empty() ? 0 : 1;
  EXPECT_GE(cars, 3);

  zv::GameObject* fp = world().findWithTag(tags::fp(n));
  zv::GameObject* fpr = world().findWithTag(tags::fpr(n));
  ASSERT_NE(fp, nullptr);
  ASSERT_NE(fpr, nullptr);
  EXPECT_TRUE(inGroup(fp, own) && inGroup(fpr, own));
  zv::GameObject* start = own->findDescendant(kCameraStartName);
  ASSERT_NE(start, nullptr);

  // The intro camera set off from the start towards the flight point and
  // looks at the target.
  AnimateCamera* intro = AnimateCamera::instance.get();
  ASSERT_NE(intro, nullptr);
  EXPECT_EQ(intro->target.get(), fp);
  EXPECT_EQ(intro->pointtolook.get(), world().findWithTag(tags::target(n)));
  EXPECT_LT(zv::distance(intro->transform().position(), start->transform().position()), 20.0f);
  EXPECT_NE(CameraFollow::instance.get(), nullptr);
  EXPECT_EQ(LevelCheck::instance->refcam.get(), &intro->gameObject());

  // The rig waits, switched off, on its roof.
  zv::GameObject* rig = world().findPath("/Player");
  ASSERT_NE(rig, nullptr);
  EXPECT_FALSE(rig->activeSelf());
  EXPECT_TRUE(zv::approxEqual(rig->transform().position(), site.firingPosition));
}

// Another mission's group, switched on (by a script, say), is made then with
// its own markers and finish zone.
TEST_P(MissionGroups, AnotherGroupIsMadeWhenSwitchedOn) {
  const int n = GetParam();
  open(n);
  const int other = n == 9 ? 8 : 9;
  zv::GameObject* g = group(world(), other);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->findDescendant(kCameraStartName), nullptr);
  g->setActive(true);
  EXPECT_NE(g->findDescendant(kCameraStartName), nullptr);
  zv::GameObject* escape = world().findWithTag(tags::finish(other));
  ASSERT_NE(escape, nullptr);
  EXPECT_TRUE(inGroup(escape, g));
  EXPECT_TRUE(inGroup(world().findWithTag(tags::target(other)), g));
}

TEST_P(MissionGroups, FlightShowsTheCityAndHandsOverWithinTwentySeconds) {
  const int n = GetParam();
  open(n);
  AnimateCamera* intro = AnimateCamera::instance.get();
  ASSERT_NE(intro, nullptr);
  bool orbited = false;
  int frames = 0;
  for (; frames < 60 * 30 && world().findPath("/IntroCamera"); ++frames) {
    engine->runFrames(1);
    if (AnimateCamera* a = AnimateCamera::instance.get()) orbited = orbited || a->camerarot;
  }
  EXPECT_TRUE(orbited);
  EXPECT_EQ(world().findPath("/IntroCamera"), nullptr);
  EXPECT_LT(frames, 60 * 22);
  EXPECT_TRUE(world().findPath("/Player")->activeSelf());
  EXPECT_TRUE(world().findPath("/MissionCanvas/InstructionPanel")->activeSelf());
  EXPECT_FALSE(world().findPath("/MissionCanvas/SkipButton")->activeSelf());
  EXPECT_FALSE(world().findPath("/MissionCanvas/Showoff")->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Authored, MissionGroups, ::testing::Values(1, 2, 4, 5, 7, 8, 9),
                         [](const auto& info) { return "Mission" + std::to_string(info.param); });

}  // namespace
