// The kill camera over whole missions played by the bot: with it on, the
// winning shot is shown again (the banner waiting until the ride behind the
// bullet is over, the game time standing still meanwhile) and with the
// stored setting off it never comes; either way the bot's result line is the
// same to the letter.
#include <gtest/gtest.h>

#include <string>

#include "core/game_keys.hpp"
#include "core/save_score.hpp"
#include "platform/services/action_camera.hpp"
#include "rifle/hit_feedback.hpp"
#include "rifle/kill_camera.hpp"
#include "support/headless_fixture.hpp"
#include "menus/levels_handler.hpp"
#include "scenes/autoplay/autoplay_bot.hpp"

namespace {

class KillCameraRun : public zvtest::HeadlessFixture {
 protected:
  struct Run {
    std::string line;
    size_t shown = 0;
    bool replayed = false;
    bool bannerDuringReplay = false;
    bool bannerAfterReplay = false;
    bool bannerOverWonCard = false;
    bool targetMarker = false;
    double scaledBeforeWin = -1.0;  // game time of a frame slowed before the win was read, if any
  };

  Run play(int mission, uint64_t seed, bool cameraOn) {
    fresh({.seed = seed});
    keys::settings::killCamera.set(cameraOn ? 1 : 0);
    LevelsHandler::lvl = mission;
    EXPECT_TRUE(engine->scenes().loadNow("2"));
    engine->runFrames(2);
    AutoplayBot& bot = startAutoplayBot(*engine);
    bot.quitAtResult = false;
    Run r;
    double winSeen = -1.0;
    for (int i = 0; i < 60 * 300 && !bot.finished; ++i) {
      engine->step(1.0f / 60.0f);
      const zv::ActionCamera* cam = zv::ActionCamera::find(world());
      const HitFeedback* fb = world().findObjectOfType<HitFeedback>();
      if (SaveScore::completelevel && winSeen < 0.0) winSeen = engine->time().time();
      if (winSeen < 0.0 && engine->time().timeScale() != 1.0f && r.scaledBeforeWin < 0.0)
        r.scaledBeforeWin = engine->time().time();
      if (!cam || !fb) continue;
      if (cam->replaying()) r.replayed = true;
      if (fb->marker() == HitMark::Target) r.targetMarker = true;
      if (fb->bannerShowing()) {
        if (cam->replaying()) r.bannerDuringReplay = true;
        else if (r.replayed) r.bannerAfterReplay = true;
        if (const zv::GameObject* won = world().findAny("CompletePanel"); won && won->activeInHierarchy())
          r.bannerOverWonCard = true;
      }
    }
    r.line = bot.resultLine;
    if (const zv::ActionCamera* cam = zv::ActionCamera::find(world())) r.shown = cam->shotsShown();
    return r;
  }
};

TEST_F(KillCameraRun, ShowsTheWinningShotAndChangesNoResultLine) {
  struct Case {
    int mission;
    uint64_t seed;
    bool target;  // won on a target (else on the last gunman)
  };
  for (const Case& c : {Case{1, 1, true}, Case{2, 2, true}, Case{6, 1, false}, Case{8, 3, true}}) {
    SCOPED_TRACE("mission " + std::to_string(c.mission) + " seed " + std::to_string(c.seed));
    const Run on = play(c.mission, c.seed, true);
    const Run off = play(c.mission, c.seed, false);
    ASSERT_NE(on.line.find(": won in "), std::string::npos) << on.line;
    EXPECT_EQ(on.line, off.line);
    EXPECT_LT(on.scaledBeforeWin, 0.0) << "time was slowed before the win was read";
    EXPECT_TRUE(on.replayed);
    EXPECT_EQ(on.shown, 1u);
    EXPECT_FALSE(off.replayed);
    EXPECT_EQ(off.shown, 0u);
    EXPECT_EQ(on.targetMarker, c.target);
    EXPECT_EQ(off.targetMarker, c.target) << "the marker does not need the camera";
    // The banner follows the ride behind the bullet and is gone by the won card.
    EXPECT_FALSE(on.bannerDuringReplay);
    EXPECT_EQ(on.bannerAfterReplay, c.target);
    EXPECT_FALSE(on.bannerOverWonCard);
    EXPECT_FALSE(off.bannerOverWonCard);
  }
}

}  // namespace
