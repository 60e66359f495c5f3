// Every way each authored mission can be lost, played through the game's
// input by the bot with a losing plan: an innocent shot, the target getting
// away, the clock running out and the bullets running out.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "core/save_score.hpp"
#include "mission_fixture.hpp"

namespace {

struct Loss {
  BotPlan plan;
  const char* name;
  const char* reason;
  double limit;        // game seconds to give the run
  float readBriefing;  // a slow reader gives the targets of missions 7 and 9 their time
};

const Loss kLosses[] = {
    {BotPlan::ShootBystander, "InnocentShot", "You have shot innocent person!", 120.0, 1.0f},
    {BotPlan::AlarmAndWait, "TargetEscapes", "You didn't clear out the taget!", 1000.0, 90.0f},
    {BotPlan::WaitOutClock, "TimeRunsOut", "You havn't completed task in given Time?", 1000.0, 1.0f},
    {BotPlan::WasteBullets, "BulletsRunOut", "Out of Ammo!", 120.0, 1.0f},
};

class MissionLosses : public MissionScene, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(MissionLosses, EndsOnTheLostScreenWithItsReason) {
  const auto [mission, which] = GetParam();
  const Loss& loss = kLosses[which];
  open(mission);
  // Straight past the intro, so a quick player's clock runs out before the
  // slow targets of missions 7 and 9 reach their goals; the escapes wait on
  // the briefing instead.
  AutoplayBot& bot = play(loss.plan, loss.limit, 0.5f, loss.readBriefing);
  ASSERT_TRUE(bot.finished) << bot.resultLine;
  EXPECT_FALSE(bot.won) << bot.resultLine;
  EXPECT_NE(bot.resultLine.find(std::string("lost (") + loss.reason + ")"), std::string::npos) << bot.resultLine;
  EXPECT_FALSE(SaveScore::completelevel);
}

// Mission 8's runner is over the park and gone long before its 900 s are up,
// so its clock cannot run out.
std::vector<std::tuple<int, int>> cases() {
  std::vector<std::tuple<int, int>> out;
  for (int m : {1, 2, 4, 5, 7, 8, 9})
    for (int w = 0; w < 4; ++w)
      if (!(m == 8 && kLosses[w].plan == BotPlan::WaitOutClock)) out.emplace_back(m, w);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Missions, MissionLosses, ::testing::ValuesIn(cases()), [](const auto& info) {
  return "Mission" + std::to_string(std::get<0>(info.param)) + kLosses[std::get<1>(info.param)].name;
});

// The bomber of mission 7 walking into the gathering blows it up: the mission
// is lost, and he is gone.
TEST_F(MissionScene, BomberReachingTheGatheringLosesMissionSeven) {
  open(7);
  AutoplayBot& bot = play(BotPlan::WaitOutClock, 1000.0, 20.0f, 60.0f);
  ASSERT_TRUE(bot.finished);
  EXPECT_NE(bot.resultLine.find("lost (You didn't clear out the taget!)"), std::string::npos) << bot.resultLine;
  EXPECT_EQ(world().findWithTag("Target_L7"), nullptr);
}

}  // namespace
