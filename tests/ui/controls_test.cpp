/*
 * Exercises buttons, sliders and toggles through named bindings, listeners, finger input and plain
 * writes to their fields. UiProbe logs its calls as text, so one vector comparison covers their
 * order and their arguments. Changes are reported by two routes: setValue() and pointer input
 * notify at once, while a direct write to value or isOn waits for the next frame's UI update and
 * counts only under a canvas. Tests of the second route therefore run a frame before the first
 * write and another before checking.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ui_fixture.hpp"

#include "platform/object/register.hpp"

// A scene behaviour with operations of each argument kind, for bindings.
class UiProbe : public zv::Component {
  ZV_COMPONENT(UiProbe)
 public:
  void Ping() { calls.push_back("Ping"); }
  // std::to_string writes six decimals, so 2.5 is logged as "Take 2.500000".
  void Take(float v) { calls.push_back("Take " + std::to_string(v)); }
  void Pick(int n) { calls.push_back("Pick " + std::to_string(n)); }
  void Flag(bool b) { calls.push_back(std::string("Flag ") + (b ? "on" : "off")); }
  void Name(std::string s) { calls.push_back("Name " + s); }
  std::vector<std::string> calls;
};

// bind() looks operations up by these strings, so a method left out here cannot be bound. The
// argument kind comes from the method's signature: Take wants a float, Pick an int.
ZV_REGISTER(UiProbe) {
  b.op("Ping", &UiProbe::Ping);
  b.op("Take", &UiProbe::Take);
  b.op("Pick", &UiProbe::Pick);
  b.op("Flag", &UiProbe::Flag);
  b.op("Name", &UiProbe::Name);
}

namespace {

using zv::Value;
using zv::Vec2;
namespace ui = zv::ui;

class UiControls : public uitest::UiFixture {
 protected:
  UiControls() {
    root = &makeCanvas("C");
    // The probe has no parent: a binding's target need not sit under the canvas.
    probe = &world().create("Probe").addComponent<UiProbe>();
  }
  // A value v sits at x = 340 + 600 * (v - mn) / (mx - mn); on a 0 to 120 slider, 30 is at x 490.
  // The drag tests take their coordinates from this.
  zv::Slider& slider(float mn, float mx, float v, bool whole) {
    zv::World::BuildScope scope(world());
    // Track 600 wide at x 340..940 once the 40-unit handle insets are taken off.
    return ui::slider(*root, "Zoom", ui::Layout::at(ui::anchor::bottomLeft, {320, 100}, {640, 40}), mn, mx, v, whole);
  }
  zv::GameObject* root = nullptr;
  UiProbe* probe = nullptr;
};

TEST_F(UiControls, BindingResolvesByNameAndRejectsWhatDoesNotFit) {
  zv::Button* button;
  zv::Slider* s = &slider(0, 10, 0, false);
  zv::Toggle* toggle;
  {
    zv::World::BuildScope scope(world());
    button = &ui::button(*root, "Buy", ui::Layout::at(ui::anchor::center, {0, 0}, {200, 80}), "Buy");
    toggle = &ui::toggle(*root, "Music", ui::Layout::at(ui::anchor::top, {0, -60}, {300, 48}), "Music");
  }
  struct Case {
    const char* what;
    // Held as a function so that the binding is attempted inside the loop, between the line count
    // and the checks on the log.
    std::function<bool()> bind;
    bool ok;
    const char* logged;  // part of the error line, when refused
  };
  const std::vector<Case> cases = {
      {"button, op without argument", [&] { return button->bind(*probe, "Ping"); }, true, nullptr},
      {"button, fixed int argument", [&] { return button->bind(*probe, "Pick", Value{2}); }, true, nullptr},
      {"button, unknown op", [&] { return button->bind(*probe, "Pong"); }, false, "UiProbe.Pong on 'Probe': no such operation"},
      {"button, op needing an argument it does not get", [&] { return button->bind(*probe, "Take"); }, false, "needs an argument (float)"},
      {"button, fixed argument of the wrong kind", [&] { return button->bind(*probe, "Name", Value{3}); }, false, "takes string"},
      {"button, fixed argument for an op without one", [&] { return button->bind(*probe, "Ping", Value{1}); }, false, "takes no argument"},
      {"slider, op taking the value", [&] { return s->bind(*probe, "Take"); }, true, nullptr},
      {"slider, op without argument", [&] { return s->bind(*probe, "Ping"); }, true, nullptr},
      {"slider, op taking an int", [&] { return s->bind(*probe, "Pick"); }, false, "needs an argument (int)"},
      {"toggle, op taking the state", [&] { return toggle->bind(*probe, "Flag"); }, true, nullptr},
  };
  for (const Case& c : cases) {
    // The search starts at this count, so an error logged by an earlier row with similar wording
    // cannot satisfy a later one. An accepted binding must add no line at all.
    size_t before = engine->log().lineCount();
    EXPECT_EQ(c.bind(), c.ok) << c.what;
    if (c.logged) {
      EXPECT_NE(engine->log().findFrom(before, c.logged), 0u) << c.what;
      EXPECT_EQ(engine->log().lines().back().level, zv::LogLevel::Error) << c.what;
    } else {
      EXPECT_EQ(engine->log().lineCount(), before) << c.what;
    }
  }
  EXPECT_EQ(button->onClick.bindingCount(), 2u) << "refused bindings leave nothing behind";

  std::string why;
  frame();
  ASSERT_TRUE(ui().click(button->gameObject(), why)) << why;
  s->setValue(2.5f);
  ASSERT_TRUE(ui().click(toggle->gameObject(), why)) << why;
  // Calls come in binding order: the click runs Ping, then Pick with its fixed 2; the slider
  // passes 2.5 to Take, then runs Ping without it. The toggle was built with no starting state
  // given, and "Flag off" after one click shows that it starts on.
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Ping", "Pick 2", "Take 2.500000", "Ping", "Flag off"}));
}

TEST_F(UiControls, BindingToADestroyedTargetIsSkipped) {
  zv::Button* button;
  {
    zv::World::BuildScope scope(world());
    button = &ui::button(*root, "Buy", ui::Layout::at(ui::anchor::center, {0, 0}, {200, 80}), "Buy");
  }
  ASSERT_TRUE(button->bind(*probe, "Ping"));
  int listened = 0;
  // Added after the binding, so it also shows that a dead target does not stop the entries behind
  // it from running.
  button->addListener([&] { ++listened; });
  world().destroyImmediate(probe->gameObject());
  EXPECT_TRUE(button->activate());
  EXPECT_EQ(listened, 1);
}

TEST_F(UiControls, WholeNumberSliderSnapsAndReportsOnlyRealChanges) {
  zv::Slider& s = slider(0, 5, 1, true);
  std::vector<float> seen;
  s.addListener([&](float v) { seen.push_back(v); });

  struct Case { float set; float want; };
  // Out-of-range values clamp to 0 or 5, NaN comes out as 0, the minimum here, and 0.5 rounds up
  // to 1.
  const Case cases[] = {{2.6f, 3}, {3.2f, 3}, {-4, 0}, {99, 5}, {NAN, 0}, {0.49f, 0}, {0.5f, 1}};
  for (const Case& c : cases) {
    s.setValue(c.set);
    EXPECT_EQ(s.value, c.want) << "set " << c.set;
  }
  // Seven sets give five reports, starting from 1: 3.2 rounds to the 3 already held and 0.49 to
  // the 0 already held.
  EXPECT_EQ(seen, (std::vector<float>{3, 0, 5, 0, 1}));

  // Dragging along the 600-pixel track: every stop is a whole number and the
  // event fires once per new number.
  seen.clear();
  // The value is 1 here, so its handle is centred at x 460 and this press lands clear of it,
  // jumping to 0; that is the first report. After that each whole number takes 120 pixels, or
  // eight moves of 15.
  down({340, 120});
  for (float x = 340; x <= 940; x += 15) move({x, 120});
  up({940, 120});
  EXPECT_EQ(s.value, 5.0f);
  EXPECT_EQ(seen, (std::vector<float>{0, 1, 2, 3, 4, 5}));
}

TEST_F(UiControls, SliderFollowsTheFingerAndMovesItsFillAndHandle) {
  zv::Slider& s = slider(0, 120, 0, false);
  std::vector<float> seen;
  s.addListener([&](float v) { seen.push_back(v); });

  down({490, 110});  // a quarter along the track: jumps there
  EXPECT_NEAR(s.value, 30.0f, 1e-3f);
  move({640, 110});
  EXPECT_NEAR(s.value, 60.0f, 1e-3f);
  move({2000, 500});  // past the end, off the slider: still dragging, clamped
  EXPECT_NEAR(s.value, 120.0f, 1e-3f);
  up({2000, 500});
  // One report for the press and one for each move; the release adds none.
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_NEAR(s.normalizedValue(), 1.0f, 1e-6f);
  // The handle's centre stops at the track's end, x 940, while the fill runs on to the slider's
  // own right edge, 320 + 640 = 960.
  EXPECT_NEAR(s.handleRect->screenRect().center().x, 940.0f, 0.01f);
  EXPECT_NEAR(s.fillRect->screenRect().max().x, 960.0f, 0.01f);

  // Grabbing the handle keeps the finger's offset: a press on it moves nothing.
  seen.clear();
  // The handle is centred at 940, so the finger holds it 5 pixels left of centre. Moving to 635
  // puts the centre at 640, halfway along the track, which gives 60 and not 59.
  down({935, 120});
  EXPECT_TRUE(seen.empty());
  move({635, 120});
  EXPECT_NEAR(s.value, 60.0f, 1e-3f);
  up({635, 120});

  // An inert slider neither moves nor reports.
  seen.clear();
  s.interactable = false;
  // On a live slider this tap would give (400 - 340) / 600 * 120 = 12.
  tap({400, 120});
  EXPECT_TRUE(seen.empty());
}

TEST_F(UiControls, DirectWritesAreReportedAtTheNextUiUpdate) {
  zv::Slider& s = slider(0, 1, 1, false);
  zv::Toggle* t;
  {
    zv::World::BuildScope scope(world());
    t = &ui::toggle(*root, "Music", ui::Layout::at(ui::anchor::top, {0, -60}, {300, 48}), "Music", true);
  }
  std::vector<float> values;
  std::vector<bool> states;
  s.addListener([&](float v) { values.push_back(v); });
  t->addListener([&](bool on) { states.push_back(on); });
  frame();
  EXPECT_TRUE(values.empty()) << "authored starting values are not changes";

  // 1 - 1.25 leaves -0.25 in the field until the update clamps it; the listener sees the clamped
  // 0, never the raw number.
  s.value -= 1.25f;  // a hit that overshoots
  t->isOn = false;
  frame();
  EXPECT_EQ(s.value, 0.0f) << "clamped on the way";
  EXPECT_EQ(values, std::vector<float>{0.0f});
  EXPECT_EQ(states, std::vector<bool>{false});
  // A further frame without a write shows that a direct write is reported once, not on each
  // update.
  frame();
  EXPECT_EQ(values.size(), 1u);

  // Unlike a direct write, this also counts as already reported, so the next update finds no
  // change.
  s.setValueWithoutNotify(0.5f);
  frame();
  EXPECT_EQ(values.size(), 1u);

  // A counter that steps past the top each frame (a loading bar): the value
  // clamps back to the top and, being unchanged, is not reported again.
  s.setValue(1.0f);
  // Cleared after setValue(), whose step from 0.5 to 1 is a report of its own.
  values.clear();
  for (int i = 0; i < 3; ++i) {
    s.value += 0.5f;
    frame();
    EXPECT_EQ(s.value, 1.0f);
  }
  EXPECT_TRUE(values.empty());
}

// The controls that report direct writes are those under a canvas now:
// moving one in or out, or a canvas coming or going, counts from the next frame.
TEST_F(UiControls, DirectWritesFollowTheControlInAndOutOfCanvases) {
  zv::GameObject& loose = world().create("Loose");
  zv::Toggle* t;
  {
    zv::World::BuildScope scope(world());
    t = &ui::toggle(loose, "Music", ui::Layout::at(ui::anchor::top, {0, -60}, {300, 48}), "Music", true);
  }
  std::vector<bool> states;
  t->addListener([&](bool on) { states.push_back(on); });
  frame();
  t->isOn = false;
  frame();
  EXPECT_TRUE(states.empty()) << "not under a canvas";

  // No new write is made here: the false written while loose was still pending, and joining the
  // canvas is what gets it reported.
  loose.setParent(root);
  frame();
  EXPECT_EQ(states, std::vector<bool>{false}) << "moved under the canvas";

  loose.setParent(nullptr);
  // This frame lets the move out take effect before the next write; that write then stays pending
  // until the toggle joins canvas D.
  frame();
  t->isOn = true;
  frame();
  EXPECT_EQ(states.size(), 1u) << "moved out again";

  zv::GameObject* other = &makeCanvas("D");
  loose.setParent(other);
  frame();
  EXPECT_EQ(states, (std::vector<bool>{false, true})) << "under a second canvas";

  // Destroys the Canvas component alone; its object lives on as the toggle's parent, so being
  // parented is not enough to be reported.
  world().destroyImmediate(*other->getComponent<zv::Canvas>());
  t->isOn = false;
  frame();
  EXPECT_EQ(states.size(), 2u) << "its canvas is gone";
}

// A report's handler may tear down or build UI while the writes of the same
// update are still being reported: a control it destroyed reports nothing,
// one it built reports from the next frame.
TEST_F(UiControls, AHandlerThatDestroysOrBuildsControlsMidReport) {
  zv::Toggle* t;
  {
    zv::World::BuildScope scope(world());
    t = &ui::toggle(*root, "Music", ui::Layout::at(ui::anchor::top, {0, -60}, {300, 48}), "Music", true);
  }
  zv::Slider& s = slider(0, 1, 1, false);  // after the toggle in the hierarchy
  std::vector<float> values;
  s.addListener([&](float v) { values.push_back(v); });
  zv::Toggle* built = nullptr;
  std::vector<bool> builtStates;
  t->addListener([&](bool) {
    // From here on s refers to a destroyed slider and must not be touched. A second report from t
    // would run this again, so the test changes t just once.
    world().destroyImmediate(s.gameObject());
    {
      zv::World::BuildScope scope(world());
      built = &ui::toggle(*root, "Sound", ui::Layout::at(ui::anchor::top, {0, -120}, {300, 48}), "Sound", true);
    }
    built->addListener([&](bool on) { builtStates.push_back(on); });
    // A direct write made during the report, so it waits for the following update; builtStates is
    // still empty after this frame and holds false after the next.
    built->isOn = false;
  });
  frame();
  // Both writes are pending in the same update. The toggle comes first in the hierarchy, so its
  // handler removes the slider before the slider's 0 is reported.
  s.value = 0.0f;
  t->isOn = false;
  frame();
  EXPECT_TRUE(values.empty()) << "the slider went before its turn";
  ASSERT_NE(built, nullptr);
  EXPECT_TRUE(builtStates.empty()) << "built during the report";
  frame();
  EXPECT_EQ(builtStates, std::vector<bool>{false});
}

TEST_F(UiControls, ToggleFlipsOnTapAndShowsItsMarkOnlyWhileOn) {
  zv::Toggle* t;
  {
    zv::World::BuildScope scope(world());
    t = &ui::toggle(*root, "Music", ui::Layout::at(ui::anchor::bottomLeft, {100, 100}, {300, 48}), "Music", true);
  }
  std::vector<bool> states;
  t->addListener([&](bool on) { states.push_back(on); });
  zv::Graphic* mark = t->graphic.get();
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(mark->enabled());
  // The toggle spans x 100 to 400 and y 100 to 148, so this point is near its left end at mid
  // height.
  tap({120, 124});
  EXPECT_FALSE(t->isOn);
  EXPECT_FALSE(mark->enabled());
  tap({120, 124});
  EXPECT_TRUE(t->isOn);
  EXPECT_EQ(states, (std::vector<bool>{false, true}));
  t->setIsOn(true);
  EXPECT_EQ(states.size(), 2u) << "setting the same state is no change";
}

}  // namespace
