// The game binary, started the way the README's play command starts it with
// no display, plays each authored mission with the autoplay bot and wins it.
// One test per mission and seed, so the runs go side by side.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>

#include "scenes/autoplay/autoplay_bot.hpp"

namespace {

struct GameRun {
  int exitCode = -1;
  std::string out;
};

// The binary comes from the test environment; it is quoted so the path
// cannot become part of the command.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

GameRun runGame(const std::string& args) {
  const char* bin = std::getenv("ZV_BINARY");
  GameRun r;
  if (!bin) return r;
  std::string cmd = quoted(bin) + " " + args + " 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  if (!p) return r;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p.get())) r.out += buf;
  int status = pclose(p.release());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class BotWins : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(BotWins, PrintsItsWinAndExitsZero) {
  if (!std::getenv("ZV_BINARY")) GTEST_SKIP() << "ZV_BINARY is not set";
  const auto [mission, seed] = GetParam();
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("zv-bot-" + std::to_string(mission) + "-" + std::to_string(seed));
  std::filesystem::remove_all(data);
  GameRun r = runGame("--headless --mission " + std::to_string(mission) + " --seed " + std::to_string(seed) +
                  " --data-dir " + quoted(data.string()) + " --autoplay");
  std::filesystem::remove_all(data);
  const std::string won = "Mission " + std::to_string(mission) + ": won in ";
  EXPECT_EQ(r.out.rfind(won, 0), 0u) << r.out;
  EXPECT_NE(r.out.find(" shots\n"), std::string::npos) << r.out;
  // Exactly one line.
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
  EXPECT_EQ(r.exitCode, 0) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Missions, BotWins,
                         ::testing::Combine(::testing::Values(1, 2, 3, 4, 5, 6, 7, 8, 9, 10), ::testing::Values(1, 2, 3)),
                         [](const auto& info) {
                           return "Mission" + std::to_string(std::get<0>(info.param)) + "Seed" +
                                  std::to_string(std::get<1>(info.param));
                         });

TEST(BotResultLine, ReadsAsTheIssueAsks) {
  struct Case {
    int mission;
    bool won;
    const char* reason;
    double seconds;
    int shots;
    const char* line;
  };
  const Case cases[] = {
      {1, true, "", 12.34, 1, "Mission 1: won in 12.3 s, 1 shots"},
      {2, true, "", 40.0, 3, "Mission 2: won in 40.0 s, 3 shots"},
      {7, false, "You didn't clear out the taget!", 812.06, 0,
       "Mission 7: lost (You didn't clear out the taget!) in 812.1 s, 0 shots"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AutoplayBot::formatResult(c.mission, c.won, c.reason, c.seconds, c.shots), c.line);
}

}  // namespace
