// Input as the game reads it in a frame: keys, the mouse (which also acts as
// touch 0 on the desktop), touches with their deltas, and the key axes.
#include <gtest/gtest.h>

#include "platform/input/input.hpp"

namespace {

// The frame length handed to beginFrame, which a touch gives back as its deltaTime.
constexpr float kDt = 1.0f / 60.0f;

// The expected answers of getKeyDown, getKey and getKeyUp within one frame.
struct KeyFrame {
  bool down, held, up;
};

TEST(InputKeys, DownHeldAndUpAcrossFrames) {
  zv::Input in;
  // The two lists run side by side: eventsBeforeFrame[i] is sent before frame i, so it needs at
  // least as many entries as frames.
  struct Case {
    const char* name;
    std::vector<std::vector<bool>> eventsBeforeFrame;  // press (true) / release (false) events
    std::vector<KeyFrame> frames;
  };
  // In the second row a tap shorter than a frame reads as down, held and up all at once, so the
  // game cannot miss it. In the third a repeated press does not count as a new one.
  const Case cases[] = {
      {"pressed, held, released", {{true}, {}, {false}, {}},
       {{true, true, false}, {false, true, false}, {false, false, true}, {false, false, false}}},
      {"pressed and released inside one frame", {{true, false}, {}},
       {{true, true, true}, {false, false, false}}},
      {"a repeated press while held", {{true}, {true}, {false}},
       {{true, true, false}, {false, true, false}, {false, false, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zv::Input fresh;
    for (size_t i = 0; i < c.frames.size(); ++i) {
      for (bool press : c.eventsBeforeFrame[i]) fresh.keyEvent(zv::Key::E, press);
      // Events gather between frames, and the answers are read after beginFrame has taken them in.
      fresh.beginFrame(kDt);
      EXPECT_EQ(fresh.getKeyDown(zv::Key::E), c.frames[i].down) << "frame " << i;
      EXPECT_EQ(fresh.getKey(zv::Key::E), c.frames[i].held) << "frame " << i;
      EXPECT_EQ(fresh.getKeyUp(zv::Key::E), c.frames[i].up) << "frame " << i;
    }
  }
  in.keyEvent(zv::Key::LeftControl, true);
  in.beginFrame(kDt);
  EXPECT_TRUE(in.getButtonDown("Fire1"));
  EXPECT_TRUE(in.anyKeyDown());
}

TEST(InputTouches, MovesReportTheirDeltaAndEndsAreReportedOnce) {
  zv::Input in;
  // The finger's id is 3 but it is read with getTouch(0): the argument is a place in the list, not
  // an id.
  in.touchDown(3, {100, 100});
  in.beginFrame(kDt);
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.getTouch(0).fingerId, 3);
  EXPECT_EQ(in.getTouch(0).phase, zv::TouchPhase::Began);
  EXPECT_EQ(in.getTouch(0).deltaPosition, zv::Vec2(0.0f));
  in.touchMove(3, {110, 95});
  // The delta spans the whole frame: 100 to 130 gives 30 across, and 100 to 90 gives -10.
  in.touchMove(3, {130, 90});  // two moves in one frame add up
  in.beginFrame(kDt);
  EXPECT_EQ(in.getTouch(0).phase, zv::TouchPhase::Moved);
  EXPECT_EQ(in.getTouch(0).deltaPosition, zv::Vec2(30.0f, -10.0f));
  EXPECT_FLOAT_EQ(in.getTouch(0).deltaTime, kDt);
  in.touchMove(3, {130, 90});  // no real movement
  in.beginFrame(kDt);
  EXPECT_EQ(in.getTouch(0).phase, zv::TouchPhase::Stationary);
  // A lifted finger stays in the list for one frame as Ended, so the game can see it, and is gone
  // in the next.
  in.touchUp(3, {131, 90});
  in.beginFrame(kDt);
  EXPECT_EQ(in.getTouch(0).phase, zv::TouchPhase::Ended);
  in.beginFrame(kDt);
  EXPECT_EQ(in.touchCount(), 0);
  in.touchUp(9, {0, 0});  // an unknown finger lifting is ignored
  in.beginFrame(kDt);
  EXPECT_EQ(in.touchCount(), 0);
}

TEST(InputTouches, TheMouseActsAsTouchZeroWhenAsked) {
  zv::Input in;
  in.mouseMoved({50, 60});
  in.mouseButton(0, true);
  in.beginFrame(kDt);
  EXPECT_EQ(in.touchCount(), 0) << "off by default";
  // Lets go before the setting changes, so that the press below is a new one.
  in.mouseButton(0, false);
  in.beginFrame(kDt);

  in.setMouseActsAsTouch(true);
  in.mouseButton(0, true);
  in.beginFrame(kDt);
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.getTouch(0).fingerId, 0);
  // The position comes from the mouse move made before the setting was on.
  EXPECT_EQ(in.getTouch(0).position, zv::Vec2(50.0f, 60.0f));
  in.mouseMoved({80, 60});
  in.beginFrame(kDt);
  EXPECT_EQ(in.getTouch(0).phase, zv::TouchPhase::Moved);
  // Acting as a touch does not take the button away from code that reads the mouse.
  EXPECT_TRUE(in.getMouseButton(0));
  in.mouseButton(0, false);
  in.beginFrame(kDt);
  EXPECT_EQ(in.getTouch(0).phase, zv::TouchPhase::Ended);
  EXPECT_TRUE(in.getMouseButtonUp(0));
}

TEST(InputFocus, LosingFocusReleasesEverything) {
  zv::Input in;
  in.keyEvent(zv::Key::W, true);
  in.mouseButton(1, true);
  in.touchDown(0, {1, 1});
  in.beginFrame(kDt);
  // Keys and buttons end as if released, but the touch ends as Canceled, so the game can tell it
  // from a finger lifted on purpose.
  in.releaseAll();
  in.beginFrame(kDt);
  EXPECT_FALSE(in.getKey(zv::Key::W));
  EXPECT_TRUE(in.getKeyUp(zv::Key::W));
  EXPECT_FALSE(in.getMouseButton(1));
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.getTouch(0).phase, zv::TouchPhase::Canceled);
  in.beginFrame(kDt);
  EXPECT_EQ(in.touchCount(), 0);
}

TEST(InputAxes, KeyAxesEaseInAndOutAndOverridesHold) {
  zv::Input in;
  in.keyEvent(zv::Key::D, true);
  in.beginFrame(0.1f);
  // The eased value grows by 3 a second, so 0.1 s gives 0.3, while the raw one jumps straight to
  // 1.
  EXPECT_NEAR(in.getAxis("Horizontal"), 0.3f, 1e-6f);
  EXPECT_EQ(in.getAxisRaw("Horizontal"), 1.0f);
  for (int i = 0; i < 10; ++i) in.beginFrame(0.1f);
  EXPECT_EQ(in.getAxis("Horizontal"), 1.0f) << "capped at full";
  in.keyEvent(zv::Key::D, false);
  in.keyEvent(zv::Key::LeftArrow, true);
  in.beginFrame(0.1f);
  // Easing down from 1 would have given 0.7 here; the change of direction drops the old value
  // first.
  EXPECT_NEAR(in.getAxis("Horizontal"), -0.3f, 1e-6f) << "a reversal starts again from zero";

  in.setAxisOverride("Horizontal", 0.5f);
  in.beginFrame(0.1f);
  EXPECT_EQ(in.getAxis("Horizontal"), 0.5f);
  EXPECT_EQ(in.getAxisRaw("Horizontal"), 0.5f);
  // NaN takes the override off. The left arrow is still held, so the axis reads negative at once,
  // without another beginFrame.
  in.setAxisOverride("Horizontal", std::nanf(""));
  EXPECT_LT(in.getAxis("Horizontal"), 0.0f);
  EXPECT_EQ(in.getAxis("No Such Axis"), 0.0f);
}

}  // namespace
