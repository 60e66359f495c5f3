// The minimise counter fed by pause and focus events, and the clock panel
// with its "Save Time" button.
#include "energy/clock_overlay.hpp"
#include "energy/clock_panel.hpp"
#include "energy/minimise_counter.hpp"
#include "energy_fixture.hpp"

namespace {

class CounterTest : public EnergyFixture {
 public:
  void SetUp() override {
    EnergyFixture::SetUp();
    zv::World::BuildScope scope(world());
    counter = &world().create("Counter").addComponent<Counter>();
    counter->counterText = &world().create("CounterText").addComponent<zv::Text>();
    counter->pauseText = &world().create("PauseText").addComponent<zv::Text>();
    counter->resumeText = &world().create("ResumeText").addComponent<zv::Text>();
    counter->msgText = &world().create("MsgText").addComponent<zv::Text>();
  }
  // Sent away (minimised) for `away` seconds of wall clock, then back.
  void minimise(double away) {
    engine->setFocus(false);
    engine->setPaused(true);
    engine->clock().advance(away);
    engine->setPaused(false);
    engine->setFocus(true);
  }
  Counter* counter = nullptr;
};

TEST_F(CounterTest, CountsSecondsAndAddsTheWholeSecondsSpentMinimised) {
  steps(1);
  engine->setFocus(true);  // the app's own first focus
  EXPECT_EQ(counter->focusCounter, 1);
  EXPECT_EQ(counter->msgText->text, "");
  seconds(1.01);
  EXPECT_EQ(counter->counterText->text, "Counter : 0");
  EXPECT_EQ(counter->counterValue, 1);

  minimise(12.7);
  EXPECT_EQ(counter->pauseCounter, 1);
  EXPECT_EQ(counter->focusCounter, 2);
  EXPECT_EQ(counter->pauseText->text, "Paused : 1");
  EXPECT_EQ(counter->resumeText->text, "Focused : 2");
  EXPECT_EQ(counter->msgText->text, "Total Minimized Seconds : 12.7");
  EXPECT_EQ(counter->counterValue, 13);

  // A pause with no focus after it: the next focus measures from it.
  engine->setPaused(true);
  engine->clock().advance(5);
  engine->setPaused(false);
  engine->clock().advance(2.5);
  engine->setFocus(true);
  EXPECT_EQ(counter->msgText->text, "Total Minimized Seconds : 7.5");
  EXPECT_EQ(counter->counterValue, 20);
}

TEST_F(CounterTest, AFocusWithoutAPauseAddsNothing) {
  steps(1);
  engine->setFocus(true);
  // Switching to another window and back: focus lost and gained, no pause.
  engine->setFocus(false);
  engine->clock().advance(30);
  engine->setFocus(true);
  EXPECT_EQ(counter->counterValue, 0);
  EXPECT_EQ(counter->msgText->text, "");
  // And a span is counted once, not again at the focus after it.
  minimise(4);
  engine->setFocus(false);
  engine->setFocus(true);
  EXPECT_EQ(counter->counterValue, 4);
}

TEST_F(CounterTest, SaveTimeWritesTheStampAndRestartsTheOneBarWait) {
  visit(3);  // no stamp: the first step gives a bar back
  steps(1);
  ASSERT_EQ(keys::energycount.get(), 2);
  RealTimeCounter& panel = world().create("ClockPanel").addComponent<RealTimeCounter>();
  steps(1);
  // The stamp the refill wrote is now: five minutes to go.
  EXPECT_NEAR(panel.timer, 300.0f - 0.02f, 0.05f);
  engine->clock().advance(40);
  steps(1);

  // A press on "Save Time" (a touch in its rectangle, pixels from the top left).
  const zv::Vec2 screen = engine->input().screenSize();
  const zv::Rect r = RealTimeCounter::kSaveButton;
  const zv::Vec2 at{r.x + r.width / 2, screen.y - (r.y + r.height / 2)};
  engine->input().touchDown(0, at);
  steps(1);
  engine->input().touchUp(0, at);
  steps(1);
  EXPECT_NEAR(clock().CheckDate(), 0.0f, 1e-3);
  EXPECT_NEAR(panel.timer, 300.0f, 0.1f);

  // On the next visit a bar needs 30 s from the press.
  engine->clock().advance(20);
  visit(2);
  steps(1);
  EXPECT_EQ(keys::energycount.get(), 2);
  EXPECT_NEAR(single->gametimer, 10.0f - 3 * 0.02f, 0.05f);
}

}  // namespace
