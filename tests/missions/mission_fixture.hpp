// The gameplay scene loaded headless for one mission, with the autoplay bot
// on hand to play it through the game's input.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "menus/levels_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/statics.hpp"
#include "platform/object/world.hpp"
#include "scenes/autoplay/autoplay_bot.hpp"

class MissionScene : public ::testing::Test {
 public:
  void SetUp() override { zv::resetAllStatics(); }
  void TearDown() override {
    engine.reset();
    zv::resetAllStatics();
  }
  void open(int mission, uint64_t seed = 1) {
    engine.reset();
    zv::resetAllStatics();
    zv::EngineOptions options;
    options.echoLog = false;
    options.seed = seed;
    engine = std::make_unique<zv::Engine>(options);
    LevelsHandler::lvl = mission;
    ASSERT_TRUE(engine->scenes().loadNow("2"));
    engine->runFrames(2);
  }
  zv::World& world() { return engine->world(); }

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

  std::unique_ptr<zv::Engine> engine;
};
