// Game time: scaled and unscaled clocks, the physics steps a frame runs, the
// cap on a stalled frame, and the frozen game.
#include <gtest/gtest.h>

#include "platform/time/time.hpp"

namespace {

TEST(GameTime, PhysicsStepsFollowTheScaledFrameTime) {
  struct Case {
    const char* name;
    float frame;
    float scale;
    int frames;
    int steps;  // physics steps over all frames
  };
  const Case cases[] = {
      {"60 fps for a second", 1.0f / 60.0f, 1.0f, 60, 50},
      {"physics-step frames", 0.02f, 1.0f, 50, 50},
      {"30 fps", 1.0f / 30.0f, 1.0f, 30, 50},
      {"half speed", 0.02f, 0.5f, 100, 50},
      {"frozen", 0.02f, 0.0f, 100, 0},
      {"a stall is capped", 2.0f, 1.0f, 1, 16},  // 1/3 s of game time at most
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zv::Time t;
    t.setTimeScale(c.scale);
    int steps = 0;
    for (int i = 0; i < c.frames; ++i) {
      t.beginFrame(c.frame);
      while (t.nextFixedStep()) {
        ++steps;
        EXPECT_TRUE(t.inFixedStep());
        EXPECT_EQ(t.deltaTime(), zv::Time::kFixedDeltaTime) << "inside a step, the step is the frame";
      }
      t.endFixedSteps();
    }
    EXPECT_EQ(steps, c.steps);
    EXPECT_NEAR(t.unscaledTime(), c.frame * c.frames, 1e-4);
  }
}

TEST(GameTime, ScaledTimeStandsStillWhileUnscaledTimeRuns) {
  zv::Time t;
  t.beginFrame(0.1f);
  t.setTimeScale(0.0f);
  t.beginFrame(0.1f);
  t.beginFrame(0.1f);
  EXPECT_NEAR(t.time(), 0.1, 1e-6);
  EXPECT_EQ(t.deltaTime(), 0.0f);
  EXPECT_NEAR(t.unscaledTime(), 0.3, 1e-6);
  EXPECT_FLOAT_EQ(t.unscaledDeltaTime(), 0.1f);
  EXPECT_EQ(t.frameCount(), 3);
  t.setTimeScale(-2.0f);
  EXPECT_EQ(t.timeScale(), 0.0f) << "time never runs backwards";
  t.setTimeScale(2.0f);
  t.beginFrame(0.1f);
  EXPECT_FLOAT_EQ(t.deltaTime(), 0.2f);
  t.beginFrame(-1.0f);
  EXPECT_EQ(t.unscaledDeltaTime(), 0.0f) << "a clock that jumps back gives an empty frame";
}

}  // namespace
