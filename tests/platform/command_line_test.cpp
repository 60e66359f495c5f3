// The command line: every option, and a clear message for each bad one.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/app/app.hpp"
#include "platform/app/number_text.hpp"

namespace {

TEST(CommandLine, ReadsEveryOption) {
  // The arguments mix options that take the next word as their value with --autoplay, which stands
  // alone. An option that wrongly took or left a word would upset the ones after it.
  auto o = zv::parseCommandLine({"--frames", "120", "--seconds", "2.5", "--seed", "42", "--data-dir",
                                 "/tmp/zv", "--scene", "Menu", "--mission", "7", "--script", "a.zvs", "--frame-time",
                                 "0.02", "--screenshot", "s.png", "--controls", "desktop", "--autoplay", "--ads", "slow"});
  EXPECT_TRUE(o.errors.empty());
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
  // Parsed in a call of its own, because --headless together with --screenshot is an error.
  EXPECT_TRUE(zv::parseCommandLine({"--headless"}).headless);
}

// Every number lands in its own type inside its stated limits, both ends included.
TEST(CommandLine, NumbersAtTheirLimits) {
  // The seed is 2^64 - 1, the largest unsigned 64-bit number, so it would not survive a detour
  // through a signed or floating type.
  auto o = zv::parseCommandLine({"--frames", "1000000000", "--seconds", "100000", "--frame-time", "0.0001", "--seed",
                                 "18446744073709551615"});
  // The streamed errors[0] is evaluated only when the check fails, so an empty list is never
  // indexed.
  ASSERT_TRUE(o.errors.empty()) << o.errors[0];
  EXPECT_EQ(o.frames, 1000000000);
  EXPECT_EQ(o.seconds, 100000.0);
  // 0.0001 has no exact float form, so this only asks that it did not become zero.
  EXPECT_GT(o.frameTime, 0.0f);
  EXPECT_EQ(o.seed, 18446744073709551615ull);
  // The other ends: zero is allowed for frames, seconds and seed, while a frame time stops at 1
  // and may not be zero.
  o = zv::parseCommandLine({"--frames", "0", "--seconds", "0", "--frame-time", "1", "--seed", "0"});
  ASSERT_TRUE(o.errors.empty()) << o.errors[0];
  EXPECT_EQ(o.frames, 0);
  EXPECT_EQ(o.frameTime, 1.0f);
  EXPECT_EQ(o.seed, 0u);
  // The longest run asked for in seconds stays within the frame limit.
  EXPECT_LE(zv::framesForSeconds(zv::kMaxSeconds, static_cast<float>(zv::kMinFrameTime)), zv::kMaxFrames);
  // As a float 0.02 lies slightly below 0.02, so the exact quotient is a hair over 50; simply
  // rounding up would give 51.
  EXPECT_EQ(zv::framesForSeconds(1.0, 0.02f), 50);
}

TEST(CommandLine, BadValuesAreNamed) {
  // The message need only occur somewhere within the reported error, so a row may give just its
  // beginning.
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Some rows guard against silent conversion. 4294967297 is 2^32 + 1 and would wrap to mission 1
  // in 32 bits, 18446744073709551616 is one past the largest seed, and 1e-300 would turn into zero
  // as a float. The range must therefore be checked before the value is narrowed. Others cover
  // text that lenient parsers accept: a leading space, trailing letters, nan, inf and a hex
  // prefix.
  const Case cases[] = {
      {{"--frames", "-1"}, "--frames takes a whole number from 0 to 1000000000, not '-1'"},
      {{"--frames", "ten"}, "--frames takes a whole number"},
      {{"--frames", "99999999999999999999"}, "--frames takes a whole number from 0 to 1000000000"},
      {{"--frames", "1000000001"}, "--frames takes a whole number from 0 to 1000000000"},
      {{"--frames", " 5"}, "--frames takes a whole number"},
      {{"--frames", "5x"}, "--frames takes a whole number"},
      {{"--seconds", "nan"}, "--seconds takes a number from 0 to 100000"},
      {{"--seconds", "1e300"}, "--seconds takes a number from 0 to 100000, not '1e300'"},
      {{"--seconds", "-0.5"}, "--seconds takes a number from 0 to 100000"},
      {{"--seconds", "inf"}, "--seconds takes a number"},
      {{"--frame-time", "0"}, "--frame-time takes seconds from 0.0001 to 1"},
      {{"--frame-time", "1e-300"}, "--frame-time takes seconds from 0.0001 to 1, not '1e-300'"},
      {{"--frame-time", "1.5"}, "--frame-time takes seconds from 0.0001 to 1"},
      {{"--seed", "-1"}, "--seed takes a whole number from 0 to 18446744073709551615, not '-1'"},
      {{"--seed", "18446744073709551616"}, "--seed takes a whole number from 0 to 18446744073709551615"},
      {{"--seed", "0x10"}, "--seed takes a whole number"},
      {{"--mission", "11"}, "--mission takes a mission number from 1 to 10, not '11'"},
      {{"--mission", "0"}, "--mission takes a mission number from 1 to 10"},
      {{"--mission", "4294967297"}, "--mission takes a mission number from 1 to 10"},
      {{"--controls", "gamepad"}, "--controls takes 'desktop' or 'default'"},
      {{"--ads", "fast"}, "--ads takes 'online', 'offline' or 'slow', not 'fast'"},
      {{"--autoplay-plan", "sleepwalk"}, "--autoplay-plan takes one of: "},
      {{"--script"}, "--script needs a value"},
      {{"--data-dir", ""}, "--data-dir needs a value, not ''"},
      {{"--scene", ""}, "--scene needs a value, not ''"},
      {{"--script", ""}, "--script needs a value, not ''"},
      {{"--headless", "--screenshot", "x.png"}, "--screenshot needs a window; this run is --headless"},
      {{"--fast"}, "unknown option '--fast'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto o = zv::parseCommandLine(c.args);
    // Exactly one error: a bad value must not also set off complaints about the words around it.
    // The ASSERT also protects the errors[0] below.
    ASSERT_EQ(o.errors.size(), 1u);
    EXPECT_NE(o.errors[0].find(c.message), std::string::npos) << o.errors[0];
  }
  // Parsing only collects errors; it is runApp that turns them into exit code 2.
  EXPECT_EQ(zv::runApp(zv::parseCommandLine({"--fast"})), 2);
}

// Runs that used to pass doing nothing now stop with a message and code 2.
TEST(CommandLine, SilentSuccessesAreErrors) {
  // Any folder that is sure to exist will do; it stands in for a script path that can be found but
  // not read as a file.
  const auto folder = std::filesystem::temp_directory_path();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(zv::runApp(zv::parseCommandLine({"--headless", "--script", folder.string()})), 2);
  EXPECT_EQ(zv::runApp(zv::parseCommandLine({"--headless", "--screenshot", "x.png"})), 2);
  EXPECT_EQ(zv::runApp(zv::parseCommandLine({"--headless", "--data-dir", ""})), 2);
  EXPECT_EQ(zv::runApp(zv::parseCommandLine({"--headless", "--scene", ""})), 2);
  // Ends the capture begun above and returns the text of all four runs together, so the folder
  // message is searched for in the whole.
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("is a folder, not a script file"), std::string::npos) << err;
  // The path is relative to the working directory, so an x.png already lying there would fail this
  // check.
  EXPECT_FALSE(std::filesystem::exists("x.png"));
}

}  // namespace
