// The gameplay scene loaded headless for one mission, with the autoplay bot
// on hand to play it through the game's input.
#pragma once

#include <gtest/gtest.h>

#include "menus/levels_handler.hpp"
#include "platform/object/world.hpp"
#include "scenes/autoplay/autoplay_bot.hpp"
#include "support/headless_fixture.hpp"

class MissionScene : public zvtest::HeadlessFixture {
 public:
  void open(int mission, uint64_t seed = 1) {
    fresh({.seed = seed});
    LevelsHandler::lvl = mission;
    ASSERT_TRUE(engine->scenes().loadNow("2"));
    engine->runFrames(2);
  }

  // Plays the open mission with `plan` until its result, at most `seconds` of game time.
  AutoplayBot& play(BotPlan plan, double seconds, float skipIntroAfter = -1.0f, float readBriefing = 1.0f) {
    AutoplayBot& bot = startAutoplayBot(*engine, plan);
    bot.quitAtResult = false;
    bot.skipIntroAfter = skipIntroAfter;
    bot.readBriefing = readBriefing;
    const int frames = static_cast<int>(seconds * 60.0);
    for (int i = 0; i < frames && !bot.finished; ++i) engine->step(1.0f / 60.0f);
    return bot;
  }
};
