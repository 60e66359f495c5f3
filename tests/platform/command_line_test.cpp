// The command line: every option, and a clear message for each bad one.
#include <gtest/gtest.h>

#include "platform/app/app.hpp"

namespace {

TEST(CommandLine, ReadsEveryOption) {
  auto o = zv::parseCommandLine({"--headless", "--frames", "120", "--seconds", "2.5", "--seed", "42", "--data-dir",
                                 "/tmp/zv", "--scene", "Menu", "--mission", "7", "--script", "a.zvs", "--frame-time",
                                 "0.02", "--screenshot", "s.png", "--controls", "desktop", "--autoplay", "--ads", "slow"});
  EXPECT_TRUE(o.errors.empty());
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 120);
  EXPECT_EQ(o.seconds, 2.5);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.dataDir, "/tmp/zv");
  EXPECT_EQ(o.scene, "Menu");
  EXPECT_EQ(o.mission, 7);
  EXPECT_EQ(o.script, "a.zvs");
  EXPECT_FLOAT_EQ(o.frameTime, 0.02f);
  EXPECT_EQ(o.screenshot, "s.png");
  EXPECT_EQ(o.controls, "desktop");
  EXPECT_TRUE(o.autoplay);
  EXPECT_EQ(o.ads, "slow");
}

TEST(CommandLine, BadValuesAreNamed) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--frames", "-1"}, "--frames takes a whole number >= 0, not '-1'"},
      {{"--frames", "ten"}, "--frames takes a whole number"},
      {{"--seconds", "nan"}, "--seconds takes a number >= 0"},
      {{"--frame-time", "0"}, "--frame-time takes seconds in (0, 1]"},
      {{"--mission", "11"}, "--mission takes a mission number from 1 to 10, not '11'"},
      {{"--mission", "0"}, "--mission takes a mission number from 1 to 10"},
      {{"--controls", "gamepad"}, "--controls takes 'desktop' or 'default'"},
      {{"--ads", "fast"}, "--ads takes 'online', 'offline' or 'slow', not 'fast'"},
      {{"--script"}, "--script needs a value"},
      {{"--fast"}, "unknown option '--fast'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto o = zv::parseCommandLine(c.args);
    ASSERT_EQ(o.errors.size(), 1u);
    EXPECT_NE(o.errors[0].find(c.message), std::string::npos) << o.errors[0];
  }
  EXPECT_EQ(zv::runApp(zv::parseCommandLine({"--fast"})), 2);
}

}  // namespace
