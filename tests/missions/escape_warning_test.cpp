// The "TARGET ESCAPING" warning: silent while the target keeps to his
// rounds, up once he makes for the escape point after the crowd's alarm (the
// metres left going down) until the mission is lost; and where its arrow
// stands for a target in the picture, off to a side, or behind the view.
#include <gtest/gtest.h>

#include "core/escape_warning.hpp"
#include "core/save_score.hpp"
#include "mission_fixture.hpp"

namespace {

class EscapeWarningRun : public MissionScene {};

TEST_F(EscapeWarningRun, ComesWhenTheAlarmedTargetRunsAndNotBefore) {
  open(1, 2);
  AutoplayBot& bot = startAutoplayBot(*engine, BotPlan::AlarmAndWait);
  bot.quitAtResult = false;
  const EscapeWarning* w = world().findObjectOfType<EscapeWarning>();
  ASSERT_NE(w, nullptr);
  bool beforeShot = false, during = false, afterLoss = false;
  float first = -1.0f, last = -1.0f;
  for (int i = 0; i < 60 * 200 && !bot.finished; ++i) {
    engine->step(1.0f / 60.0f);
    if (bot.shots == 0 && w->escaping) beforeShot = true;
    if (SaveScore::gameover && w->escaping) afterLoss = true;
    if (w->escaping) {
      during = true;
      if (first < 0.0f) first = w->metresLeft;
      last = w->metresLeft;
    }
  }
  ASSERT_TRUE(bot.finished);
  EXPECT_FALSE(bot.won);
  EXPECT_FALSE(beforeShot) << "a target on his rounds is not escaping";
  EXPECT_TRUE(during) << "no warning while he ran for it";
  EXPECT_LT(last, first) << "the metres left did not go down";
  EXPECT_FALSE(afterLoss);
}

TEST(EscapeWarningArrow, StandsOnTheTargetOrAtTheEdgeTowardsHim) {
  const zv::Vec2 size{1280.0f, 720.0f};
  struct Case {
    zv::Vec2 p;
    bool inFront;
    bool onScreen;
    zv::Vec2 at;   // where it stands (checked to a pixel)
    zv::Vec2 dir;  // the way it points, off screen
  };
  for (const Case& c : {Case{{900, 200}, true, true, {900, 200}, {0, 1}},
                        Case{{3000, 360}, true, false, {1210, 360}, {1, 0}},
                        Case{{640, -500}, true, false, {640, 70}, {0, -1}},
                        // Behind the view: the projection mirrors, the arrow does not.
                        Case{{900, 360}, false, false, {70, 360}, {-1, 0}}}) {
    const EscapeWarning::Arrow a = EscapeWarning::arrowFor(c.p, c.inFront, size, 70.0f);
    EXPECT_EQ(a.onScreen, c.onScreen) << c.p.x << "," << c.p.y;
    EXPECT_NEAR(a.at.x, c.at.x, 1.0f);
    EXPECT_NEAR(a.at.y, c.at.y, 1.0f);
    if (!c.onScreen) {
      EXPECT_NEAR(a.dir.x, c.dir.x, 1e-3f);
      EXPECT_NEAR(a.dir.y, c.dir.y, 1e-3f);
    }
  }
}

}  // namespace
