// The mission clock and the finish zones.
#include <gtest/gtest.h>

#include "actors/audience.hpp"
#include "mission_fixture.hpp"
#include "platform/object/prefab.hpp"
#include "scenes/explosion_prefab.hpp"

namespace {

// Runs the mission countdown and the finish zone in a small built scene, stepping frames and
// reading back flags, panels and label text. The two static helpers of the clock are tested
// without a scene; the other tests call build() first, because it sets the timer, ctl and zone
// pointers. Where one test plays several scenes, fresh() and a new build() come between them.
// Clock and zone both report through SaveScore: its static flags tell whether the mission is won
// or lost, and its label carries the reason.
TEST(MissionClock, LimitsAndDisplay) {
  const float limits[] = {300, 300, 300, 600, 600, 800, 800, 900, 90, 100};
  for (int m = 1; m <= 10; ++m) EXPECT_EQ(GameTimerScript::limitFor(m), limits[m - 1]) << m;

  struct Shown {
    float t;
    const char* text;
  };
  // Fractions are cut, not rounded: 89.99 shows as 1:29. Negative time shows as zero, and the
  // hours wrap after a day, so 86400 + 61 shows only the 61 seconds, 0:01:01.
  for (Shown s : {Shown{300, "0:05:00"}, Shown{90, "0:01:30"}, Shown{900, "0:15:00"}, Shown{89.99f, "0:01:29"},
                  Shown{3725.5f, "1:02:05"}, Shown{0.4f, "0:00:00"}, Shown{-0.01f, "0:00:00"},
                  Shown{86400 + 61, "0:01:01"}})
    EXPECT_EQ(GameTimerScript::display(s.t), s.text) << s.t;
}

using Clock = MissionFixture;

TEST_F(Clock, TakesItsLimitWhenFirstEnabledAndCountsOnlyWhileEnabled) {
  build(9);
  frames(30);
  // Thirty frames are half a second, so the 30.0 is the value held before enabling, not a count of
  // frames.
  EXPECT_EQ(timer->gametimer, 30.0f);  // disabled as authored: no limit, no counting
  timer->setEnabled(true);
  frames(1);
  // The first enabled frame takes the limit of 90 and already counts down: 90 - 1/60 is about
  // 89.983, which the label cuts to 1:29.
  EXPECT_NEAR(timer->gametimer, 90.0f - 1.0f / 60.0f, 1e-4);
  EXPECT_EQ(text(timer->gametimertxt), "0:01:29");
  timer->setEnabled(false);
  frames(60);
  EXPECT_NEAR(timer->gametimer, 90.0f - 1.0f / 60.0f, 1e-4);
}

TEST_F(Clock, TimeUpPanelAloneDoesNotLoseButItsButtonDoes) {
  build(9);
  frames(1);
  // The fixture builds this panel hidden; unless it is shown first, the check below that time-up
  // hides it would prove nothing.
  ctl->gameplaypanel->setActive(true);
  timer->setEnabled(true);
  seconds(89.5);
  EXPECT_FALSE(timer->timeuppanel->activeSelf());
  // Half a second was left, so this second would carry the clock to about -0.5; it must stop at
  // exactly 0.
  seconds(1);
  EXPECT_EQ(timer->gametimer, 0.0f);
  EXPECT_TRUE(timer->timeuppanel->activeSelf());
  EXPECT_FALSE(ctl->gameplaypanel->activeSelf());
  EXPECT_EQ(text(ctl->onwtbasisgmovr), GameTimerScript::kTimeUpReason);
  // Far longer than the five-second loss delay, so a loss started by the panel alone would have
  // shown by now.
  seconds(20);
  EXPECT_FALSE(SaveScore::gameover);
  EXPECT_FALSE(ctl->gameoverpanel->activeSelf());

  // The mission can still be won behind the panel.
  ctl->targethited = true;
  frames(2);
  EXPECT_TRUE(SaveScore::completelevel);
  EXPECT_FALSE(timer->enabled());

  fresh();
  build(9);
  frames(1);
  timer->setEnabled(true);
  seconds(91);
  // The T key acts as the panel's button: the loss begins here, and the lost screen follows five
  // seconds later.
  press(zv::Key::T);
  EXPECT_TRUE(SaveScore::gameover);
  EXPECT_FALSE(timer->timeuppanel->activeSelf());
  seconds(5.1);
  EXPECT_TRUE(ctl->gameoverpanel->activeSelf());
  EXPECT_EQ(text(ctl->onwtbasisgmovr), GameTimerScript::kTimeUpReason);
}

TEST_F(Clock, TimeRunningOutAfterAWinOpensNoPanelButSetsTheReason) {
  build(10);
  frames(1);
  timer->setEnabled(true);
  frames(1);
  // Half a second is used up well within the 60 frames below.
  timer->gametimer = 0.5f;
  SaveScore::completelevel = true;
  // The set-up would enable the clock every frame; hold it on by hand here.
  for (int i = 0; i < 60; ++i) {
    timer->setEnabled(true);
    frames(1);
  }
  EXPECT_FALSE(timer->timeuppanel->activeSelf());
  EXPECT_EQ(text(ctl->onwtbasisgmovr), GameTimerScript::kTimeUpReason);
}

struct ZoneCase {
  const char* tag;
  bool loses;
};

TEST_F(Clock, FinishZoneLosesForEveryMissionsTarget) {
  // Target_L3 and Target_L6 do not lose, as missions 3 and 6 have no target. Target_L7 is missing
  // here because the bomber has a test of its own.
  const ZoneCase cases[] = {
      {"Target_L1", true},  {"Target_L2", true},  {"Target_L2nd", true}, {"Target_L4", true},
      {"Target_L5", true},  {"Target_L8", true},  {"Target_L9", true},   {"Target_L10", true},
      {"Target_L3", false}, {"Target_L6", false}, {"other", false},      {"Player", false},
      {"Bullet", false},    {"Untagged", false},
  };
  for (const ZoneCase& c : cases) {
    SCOPED_TRACE(c.tag);
    fresh();
    build(4);  // mission 4 runs whatever target arrives
    frames(1);
    ASSERT_EQ(GameHandler::instance.get(), zone);
    zv::GameObject& walker = world().create("Walker");
    walker.setTag(c.tag);
    zone->touchedBy(walker);
    EXPECT_EQ(zone->targetnotdestroy, c.loses);
    EXPECT_EQ(SaveScore::gameover, c.loses);
    // An ordinary target stays in the world after losing the mission; only the bomber below is
    // removed.
    EXPECT_FALSE(walker.destroyed());
  }
}

TEST_F(Clock, BomberExplodesAtTheZone) {
  build(7);
  zv::GameObject& crowd = world().create("Bystander");
  Audience& bystander = crowd.addComponent<Audience>();
  bystander.explosion = explosionPrefab();
  Audience::instance = &bystander;
  frames(1);
  // Moved off the origin so that the blast's position can be traced to the zone.
  zone->transform().setPosition({4.0f, 0.0f, 9.0f});
  zv::GameObject& bomber = world().create("Bomber");
  bomber.setTag("Target_L7");
  zone->touchedBy(bomber);
  EXPECT_TRUE(SaveScore::gameover);
  EXPECT_TRUE(zone->targetnotdestroy);
  frames(1);
  EXPECT_EQ(world().findAny("Bomber"), nullptr);
  zv::GameObject* blast = world().findAny("Explosion");
  ASSERT_NE(blast, nullptr);
  EXPECT_EQ(blast->transform().position(), zv::Vec3(4.0f, 0.0f, 9.0f));

  // With no bystander in the mission the bomber still ends the mission.
  fresh();
  build(7);
  frames(1);
  zv::GameObject& lone = world().create("Bomber");
  lone.setTag("Target_L7");
  zone->touchedBy(lone);
  EXPECT_TRUE(SaveScore::gameover);
}

}  // namespace
