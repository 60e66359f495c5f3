// The enemy archive: the switch to attack once a gunman is shot, the stop
// when the health is gone, and the action camera armed for the last gunman
// of missions 3, 6 and 10 only.
#include <gtest/gtest.h>

#include "enemies/enemies_archive.hpp"
#include "enemies_fixture.hpp"
#include "menus/levels_handler.hpp"
#include "platform/render/camera.hpp"
#include "platform/services/action_camera.hpp"

namespace {

// Checks when the archive changes the gunmen's behaviour and when it arms the action camera. The
// rule for the last gunman is tested alone over a grid of missions and counts; the Archive tests
// then build two calm gunmen, write the shot count or the health by hand and step frames to see
// the archive react.
TEST(LastGunmanLeft, OnlyOneBelowTheWinningCountOfTheShootingMissions) {
  for (int mission = 1; mission <= 10; ++mission)
    for (int shot = 0; shot <= 6; ++shot) {
      // Of the 70 pairs only three hold, and the count must match exactly: mission 3 is true at 3
      // but false at 4.
      const bool expected = (mission == 3 && shot == 3) || (mission == 6 && shot == 4) || (mission == 10 && shot == 4);
      EXPECT_EQ(EnemiesArchive::lastGunmanLeft(mission, shot), expected) << mission << " " << shot;
    }
}

class Archive : public EnemiesFixture {
 protected:
  // The mission is set before the archive exists. Both gunmen start with eney on and EnemyAI off.
  void build(int mission) {
    LevelsHandler::lvl = mission;
    zv::World::BuildScope scope(world());
    archive = &world().create("EnemiesArchive").addComponent<EnemiesArchive>();
    zoom = &world().create("ZoomSliding");
    archive->scopezoom = zoom;
    action = zv::buildActionCamera(world()).getComponent<zv::ActionCamera>();
    a = &gunman<eney>({0, 10, 0}, {6, 10, 0}, 0.5f, "GunmanA");
    b = &gunman<eney>({20, 10, 0}, {26, 10, 0}, 0.5f, "GunmanB");
  }
  // Not the opposite of calm(): once the health is gone, both shooters are off.
  bool attacking(zv::GameObject& g) { return g.getComponent<EnemyAI>()->enabled(); }
  bool calm(zv::GameObject& g) { return g.getComponent<eney>()->enabled(); }

  EnemiesArchive* archive = nullptr;
  zv::GameObject* zoom = nullptr;
  zv::ActionCamera* action = nullptr;
  zv::GameObject* a = nullptr;
  zv::GameObject* b = nullptr;
};

TEST_F(Archive, NothingChangesBeforeAGunmanIsShotEvenWithTheHealthGone) {
  build(3);
  frames(2);
  // With no gunman shot, even empty health must not touch the shooters or fill enemyarchive.
  health->value = 0.0f;
  frames(3);
  EXPECT_TRUE(calm(*a));
  EXPECT_FALSE(attacking(*a));
  EXPECT_TRUE(archive->enemyarchive.empty());
}

TEST_F(Archive, TheFirstGunmanShotSendsEveryOneIntoAttackForGood) {
  build(3);
  frames(2);
  // Raising the count by hand stands for a hit, so neither gunman has to fall and both can be
  // checked.
  eney::shot = 1;
  frames(1);
  for (zv::GameObject* g : {a, b}) {
    EXPECT_TRUE(attacking(*g)) << g->name();
    EXPECT_FALSE(calm(*g)) << g->name();
  }
  EXPECT_EQ(archive->enemyarchive.size(), 2u);
  // A calm patrol switched on again by anyone is switched off next frame.
  a->getComponent<eney>()->setEnabled(true);
  frames(1);
  EXPECT_FALSE(calm(*a));
  // The health gone: nobody moves or shoots any more.
  health->value = 0.0f;
  frames(1);
  for (zv::GameObject* g : {a, b}) {
    EXPECT_FALSE(attacking(*g)) << g->name();
    EXPECT_FALSE(calm(*g)) << g->name();
  }
  // Taken after both shooters went off, so three seconds later the position must be exactly equal.
  const zv::Vec3 here = a->transform().position();
  seconds(3.0);
  EXPECT_EQ(a->transform().position(), here);
}

TEST_F(Archive, ArmsTheActionCameraAndHidesTheZoomOnlyForTheLastGunman) {
  struct Case {
    int mission, shot;
    bool armed;
  };
  const Case cases[] = {{3, 2, false}, {3, 3, true}, {3, 4, false}, {6, 3, false}, {6, 4, true},
                        {10, 4, true}, {10, 5, false}, {1, 3, false}, {7, 4, false}};
  for (const Case& c : cases) {
    // The constructor stages only once, so after fresh() both stage() and build() must run again
    // to renew the pointers.
    fresh();
    stage();
    build(c.mission);
    frames(2);
    eney::shot = c.shot;
    frames(1);
    EXPECT_EQ(action->enabled(), c.armed) << c.mission << " at " << c.shot;
    EXPECT_EQ(zoom->activeSelf(), !c.armed) << c.mission << " at " << c.shot;
    if (c.armed) {
      EXPECT_FLOAT_EQ(action->fieldOfView, EnemiesArchive::kActionFieldOfView);
      EXPECT_FLOAT_EQ(action->camera()->fieldOfView, 100.0f);
      EXPECT_FALSE(action->camera()->enabled()) << "armed: the view is the player's until he fires";
    }
  }
}

}  // namespace
