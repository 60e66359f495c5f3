// The mission table: every row against the game's own figures, and the rules
// that let a new mission be one more row.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>

#include "core/game_keys.hpp"
#include "core/missions.hpp"
#include "menus/levels_handler.hpp"

namespace {

// Checks the mission table against a second copy of its figures and against rules that link its
// columns. The first test compares each row field by field with the expected rows; the next ones
// cover the exceptional missions and the conditions that a complete row must meet, whichever
// mission it describes. The last two tests follow the table into use: the win rule and camera
// figure worked out from a row, and the lookup of the running mission through LevelsHandler::lvl.
// Apart from that static, which is put back afterwards, the tests only read.
struct Row {
  int number, reward;
  float limit;
  int clip, bullets, magazine, gunmen;
  WinRule win;
  bool crowd;
  const char* escape;  // "" none
  const char* target;  // "" none
  zv::Vec3 at;
  std::optional<float> introHeading, followHeading;
  const char* title;
  const char* card;
};

// An empty optional keeps "no heading" apart from a heading of 0, which several rows really use.
const std::optional<float> none;

// Rewards, clocks, cartridges, the ammunition bar, gunmen, crowds, tags and
// firing positions of the ten missions.
const Row kWant[] = {
    {1, 102, 300, 2, 2, 4, 0, WinRule::TargetHit, true, "Finish_L1", "Target_L1", {90.69f, 27.42f, -46.56f}, 0.0f,
     none, "Mobile Holder", "Target: Mobile Holder"},
    {2, 139, 300, 3, 3, 3, 0, WinRule::BothMenHit, true, "Finish_L2", "Target_L2", {356.02f, 35.0f, 62.0f}, none,
     -100.0f, "The Meeting", "Target: Two Men Meeting"},
    {3, 150, 300, 5, 5, 1, 4, WinRule::GunmenShot, false, "", "", {-280.2f, 29.43f, -411.0f}, none, none,
     "The Sniper", "Target: The Sniper"},
    {4, 170, 600, 2, 2, 4, 0, WinRule::TargetHit, true, "Finish_L4", "Target_L4", {-20.36f, 20.21f, -212.6f}, -90.0f,
     -90.0f, "The Green Shirt", "Target: The Green Shirt"},
    {5, 220, 600, 2, 2, 4, 0, WinRule::TargetHit, true, "Finish_L5", "Target_L5", {155.4f, 34.76f, -185.04f}, 0.0f,
     0.0f, "The Red Bag", "Target: The Red Bag"},
    {6, 190, 800, 6, 6, 0, 5, WinRule::GunmenShot, false, "", "", {-39.34f, 35.5f, -420.25f}, 160.0f, 160.0f,
     "The Sniper Holders", "Target: The Sniper Holders"},
    {7, 249, 800, 3, 3, 3, 0, WinRule::TargetHit, true, "Finish_L7", "Target_L7", {241.7f, 32.4f, -524.9f}, 0.0f,
     0.0f, "Suicide Bomber", "Target: Suicide Bomber"},
    {8, 249, 900, 2, 2, 4, 0, WinRule::TargetHit, true, "Finish_L8", "Target_L8", {-258.0f, 18.8f, 66.48f}, 130.0f,
     130.0f, "The Runner", "Target: The Runner"},
    {9, 275, 90, 2, 2, 4, 0, WinRule::TargetHit, true, "Finish_L9", "Target_L9", {21.04f, 38.12f, -57.24f}, 0.0f,
     0.0f, "The Breifcase Holder", "Target: The Breifcase Holder"},
    {10, 310, 100, 7, 7, -1, 5, WinRule::TargetAndGunmenShot, true, "Finish_L10", "Target_L10",
     {-125.6f, 16.25f, 300.0f}, 0.0f, 0.0f, "VIP", "Target: VIP"},
};

TEST(MissionTable, EveryRowHoldsItsMissionsFigures) {
  // The loop below walks the expected rows, so an extra row in the table would go unnoticed
  // without this size check.
  ASSERT_EQ(missions::all().size(), std::size(kWant));
  for (const Row& w : kWant) {
    SCOPED_TRACE(w.number);
    const Mission* m = missions::find(w.number);
    // Must stop the test here on failure, because the pointer is dereferenced from the next line
    // on.
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->number, w.number);
    EXPECT_EQ(m->reward, w.reward);
    EXPECT_EQ(m->timeLimit, w.limit);
    EXPECT_EQ(m->clip, w.clip);
    EXPECT_EQ(m->bullets, w.bullets);
    EXPECT_EQ(m->magazine, w.magazine);
    EXPECT_EQ(m->gunmenToShoot, w.gunmen);
    EXPECT_EQ(m->win, w.win);
    EXPECT_EQ(m->crowd, w.crowd);
    EXPECT_EQ(m->escapeTag, w.escape);
    EXPECT_EQ(m->targetTag, w.target);
    EXPECT_EQ(m->firing.position, w.at);
    // Optionals are equal when both are empty or both hold the same value, so a heading of 0 does
    // not pass for a missing one.
    EXPECT_EQ(m->firing.introHeading, w.introHeading);
    EXPECT_EQ(m->firing.followHeading, w.followHeading);
    // These texts are plain C strings: STREQ compares their characters, where EQ would compare
    // addresses.
    EXPECT_STREQ(m->texts.title, w.title);
    EXPECT_STREQ(m->texts.targetCard, w.card);
  }
}

TEST(MissionTable, TheRowsThatDifferFromTheRest) {
  // The second man, the bomber, the innocent who takes the bullet away, the
  // snipers' turn and the standing watchers who flee.
  for (const Mission& m : missions::all()) {
    SCOPED_TRACE(m.number);
    EXPECT_EQ(m.secondTargetTag, m.number == 2 ? tags::Target_L2nd : "");
    EXPECT_EQ(m.bomberTarget, m.number == 7);
    EXPECT_EQ(m.innocentEndsBullet, m.number == 1);
    EXPECT_EQ(m.facesSnipers, m.number == 3);
    // Missions 7 to 10 have crowds as well, yet their watchers do not flee, so the flag cannot be
    // derived from crowd.
    EXPECT_EQ(m.watchersFlee, m.number == 1 || m.number == 2 || m.number == 4 || m.number == 5);
    EXPECT_EQ(m.bystanderPause, m.number == 1 ? "text" : "idle");
    // Mission 3 has no follow heading either but still has this flag set, so it is a figure of its
    // own and does not follow from the heading.
    EXPECT_EQ(m.firing.followPlaces, m.number != 1);
    EXPECT_EQ(m.texts.pausedBriefing != nullptr, m.number == 1);
  }
}

// What every row must hold for the classes that read it, so that a new row
// is complete without touching them.
TEST(MissionTable, RowsAreCompleteAndAgreeWithTheTagsAndTheAmmunitionBar) {
  std::set<std::string> groups;
  int expected = 1;
  for (const Mission& m : missions::all()) {
    SCOPED_TRACE(m.number);
    // Numbers must run 1, 2, 3 and so on in table order, without gaps or repeats.
    EXPECT_EQ(m.number, expected++);
    // Compares addresses: find() has to return the table's own row, not a copy of it.
    EXPECT_EQ(missions::find(m.number), &m);
    EXPECT_GT(m.reward, 0);
    EXPECT_GT(m.timeLimit, 0.0f);
    EXPECT_GE(m.clip, 1);
    // The magazine figure depends on the bullets. With seven icons, 2 bullets give 7 - 1 - 2 = 4,
    // and the 7 bullets of mission 10 give -1, the lowest value the next check accepts.
    EXPECT_EQ(m.magazine, missions::kAmmoIcons - 1 - m.bullets);
    EXPECT_GE(m.magazine, -1);
    // A tag is either empty or carries the row's own mission number, so a row copied from another
    // mission with its old tag fails here.
    EXPECT_TRUE(m.escapeTag.empty() || m.escapeTag == tags::finish(m.number));
    EXPECT_TRUE(m.targetTag.empty() || m.targetTag == tags::target(m.number));
    // A win rule that needs a target needs a target tag; one that counts gunmen needs a count.
    const bool needsTarget = m.win != WinRule::GunmenShot;
    const bool countsGunmen = m.win == WinRule::GunmenShot || m.win == WinRule::TargetAndGunmenShot;
    // Equality makes these checks work both ways: a missing tag or count fails, and so does one
    // that the win rule never uses.
    EXPECT_EQ(!m.targetTag.empty(), needsTarget);
    EXPECT_EQ(m.gunmenToShoot > 0, countsGunmen);
    EXPECT_EQ(m.win == WinRule::BothMenHit, !m.secondTargetTag.empty());
    // No crowd, nowhere to run to.
    if (!m.crowd) {
      EXPECT_TRUE(m.escapeTag.empty());
    }
    // Holds in one direction only: fleeing needs a finish to run to, but a mission may have a
    // finish without fleeing watchers, as mission 8 does.
    if (m.watchersFlee) {
      EXPECT_FALSE(m.escapeTag.empty());
    }
    EXPECT_FALSE(m.bystanderPause.empty());
    EXPECT_FALSE(m.group.empty());
    // insert() reports false for a value already in the set, so two missions sharing a group fail
    // here.
    EXPECT_TRUE(groups.insert(std::string(m.group)).second) << m.group;
    for (const char* t : {m.texts.title, m.texts.subtitle, m.texts.targetCard, m.texts.briefing, m.texts.look}) {
      // Comes first because the string checks after it need a real pointer. pausedBriefing is left
      // out of the list, as only mission 1 has one.
      ASSERT_NE(t, nullptr);
      EXPECT_STRNE(t, "");
    }
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(std::string(m.texts.targetCard).rfind("Target: ", 0), 0u);
  }
  // Covers both ends: below the first mission and one past the last.
  for (int n : {-1, 0, missions::kCount + 1}) EXPECT_EQ(missions::find(n), nullptr) << n;
}

TEST(MissionTable, WinRulesAndTheActionCameraReadTheGunmenCount) {
  struct Case {
    int mission;
    bool hit, hit1;
    int shot;
    bool won;
  };
  // The count must match exactly, so 5 shots fail mission 3, which needs 4. Target hits do not
  // make up for a gunman short in mission 6, and mission 10 needs both the target and all five
  // gunmen.
  const Case cases[] = {
      {3, false, false, 4, true}, {3, false, false, 5, false}, {6, false, false, 5, true},
      {6, true, true, 4, false},  {10, true, false, 5, true},  {10, false, false, 5, false},
      {2, true, true, 0, true},   {2, true, false, 0, false},  {7, true, false, 0, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(missions::won(*missions::find(c.mission), c.hit, c.hit1, c.shot), c.won) << c.mission << " " << c.shot;
  // Each figure is the gunmen count less one: 4 gunmen give 3, 5 give 4, and missions without
  // gunmen give -1.
  const int camera[] = {-1, -1, 3, -1, -1, 4, -1, -1, -1, 4};
  for (int n = 1; n <= missions::kCount; ++n) EXPECT_EQ(missions::actionCameraShot(*missions::find(n)), camera[n - 1]) << n;
}

TEST(MissionTable, TheRunningMissionIsTheSelectedRow) {
  // The selected mission is a static shared with other tests, so its value is kept here and put
  // back at the end.
  const int before = LevelsHandler::lvl;
  LevelsHandler::lvl = 0;
  EXPECT_EQ(missions::current(), nullptr);
  LevelsHandler::lvl = 9;
  ASSERT_NE(missions::current(), nullptr);
  // Mission 9 is the only row with a 90-second limit, so the figure identifies it.
  EXPECT_EQ(missions::current()->timeLimit, 90.0f);
  LevelsHandler::lvl = before;
}

}  // namespace
