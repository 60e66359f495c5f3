/*
 * Checks when immediate-mode buttons report a press. GuiProbe draws two overlapping buttons in
 * onGui() and counts the calls that return true, and the tests feed it fingers or a mouse and
 * compare the counts. A button is known to the GUI only through being drawn, so whether the probe
 * was enabled at the press decides the last test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_fixture.hpp"

#include "platform/object/register.hpp"
#include "platform/ui/gui.hpp"

// Two immediate-mode buttons drawn every GUI pass, the second partly over the
// first; counts what each reports.
class GuiProbe : public zv::Component {
  ZV_COMPONENT(GuiProbe)
 public:
  void onGui() override {
    // Rects are x, y, width, height: this one covers y 10 to 160 and the next y 150 to 300, so
    // they share 150 to 160, where call order decides.
    if (zv::gui::button({10, 10, 300, 150}, "Save Time")) ++first;
    if (zv::gui::button({10, 150, 300, 150}, "Check Time")) ++second;
    // Drawn last over the second button, yet a tap there still counts: labels take no presses.
    zv::gui::label({10, 150, 300, 150}, "label over the second button");
  }
  int first = 0, second = 0;
};

ZV_REGISTER(GuiProbe) {}

namespace {

using zv::Vec2;

class UiGui : public uitest::UiFixture {
 protected:
  UiGui() { probe = &world().create("Gui").addComponent<GuiProbe>(); }
  // Immediate-mode rects measure y from the top of the 720-pixel screen.
  static Vec2 fromTop(float x, float y) { return {x, 720.0f - y}; }
  GuiProbe* probe = nullptr;
};

TEST_F(UiGui, ButtonReportsOnTheReleaseOfAPressThatStartedInside) {
  struct Case {
    const char* what;
    Vec2 from, to;
    int first, second;
  };
  const Case cases[] = {
      {"tap inside the first", fromTop(100, 50), fromTop(100, 50), 1, 0},
      {"tap inside the second", fromTop(100, 250), fromTop(100, 250), 0, 1},
      {"pressed inside, released outside", fromTop(100, 50), fromTop(600, 50), 0, 0},
      {"pressed outside, released inside", fromTop(600, 50), fromTop(100, 50), 0, 0},
      {"pressed in the first, released in the second", fromTop(100, 50), fromTop(100, 250), 0, 0},
      // Both rects hold y 150; the first button called takes it.
      {"on the shared edge", fromTop(100, 150), fromTop(100, 150), 1, 0},
  };
  for (const Case& c : cases) {
    probe->first = probe->second = 0;
    down(c.from);
    EXPECT_EQ(probe->first + probe->second, 0) << c.what << ": nothing on the press";
    move(c.to);
    up(c.to);
    EXPECT_EQ(probe->first, c.first) << c.what;
    EXPECT_EQ(probe->second, c.second) << c.what;
  }
}

TEST_F(UiGui, MouseWorksLikeAFingerAndOnePressReportsOnce) {
  // Turned off so that the mouse reaches the buttons as a mouse, not as a simulated finger.
  engine->input().setMouseActsAsTouch(false);
  engine->input().mouseMoved(fromTop(100, 50));
  engine->input().mouseButton(0, true);
  frame();
  engine->input().mouseButton(0, false);
  // The spare frames would raise the count if a single release were reported again on later
  // passes.
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_EQ(probe->first, 1);
  EXPECT_EQ(probe->second, 0);
}

TEST_F(UiGui, FingerThatWentDownBeforeTheButtonWasDrawnDoesNotPressIt) {
  // While disabled the probe draws no buttons, so the press has nothing to start on; enabling it
  // before the release must not make up for that.
  probe->setEnabled(false);
  down(fromTop(100, 50));
  probe->setEnabled(true);
  up(fromTop(100, 50));
  EXPECT_EQ(probe->first, 0) << "the button was not there when the finger went down";
}

}  // namespace
