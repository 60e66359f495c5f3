// The one-bar and full refills against the clock: first run, a partly spent
// row, coming back later, an empty row with its notification, the clock set
// back, and stored values that no device writes.
#include <cmath>
#include <limits>

#include "energy_fixture.hpp"
#include "platform/object/register.hpp"

namespace {

using RefillTest = EnergyFixture;

TEST_F(RefillTest, FirstRunGivesBarZeroBackAtTheFirstStep) {
  visit(0);
  EXPECT_FALSE(shown(0));
  steps(1);
  EXPECT_TRUE(shown(0));
  EXPECT_EQ(keys::energycount.get(), -1);
  EXPECT_EQ(single->energyrefillcnt, -1);
  // The stamp is now.
  EXPECT_NEAR(clock().CheckDate(), 0.0f, 1e-3);
  // A full row: nothing more happens, however long.
  engine->clock().advance(3600);
  seconds(2);
  EXPECT_EQ(keys::energycount.get(), -1);
  EXPECT_EQ(shownCount(), 10);
  EXPECT_TRUE(notifications().requests().empty());
}

TEST_F(RefillTest, FourHiddenBarsRunTheCountdownFourTimesAsFast) {
  stampSecondsAgo(10);
  visit(3);
  EXPECT_EQ(shownCount(), 6);
  steps(1);
  // 30 s after a 10-s-old stamp leaves 20 s, less one step for each of four bars.
  EXPECT_NEAR(single->gametimer, 20.0f - 4 * 0.02f, 1e-3);
  EXPECT_EQ(singleLabel->text, "0:00:19");
  seconds(4.9);
  EXPECT_EQ(keys::energycount.get(), 3);
  seconds(0.2);
  EXPECT_EQ(keys::energycount.get(), 2);
  EXPECT_EQ(shownCount(), 7);
  // The bar at which the countdown ran out comes back; the next visit
  // redraws the row from the count.
  // No second bar in this visit, even well past 30 s.
  engine->clock().advance(120);
  seconds(40);
  EXPECT_EQ(keys::energycount.get(), 2);
  EXPECT_TRUE(single->once);
}

TEST_F(RefillTest, ComingBackLaterResumesFromTheStamp) {
  stampSecondsAgo(10);
  visit(3);
  seconds(6);
  ASSERT_EQ(keys::energycount.get(), 2);
  // Back 12 s after that refill: the countdown resumes from the stamp.
  engine->clock().advance(12);
  visit(2);
  steps(1);
  EXPECT_NEAR(single->gametimer, 18.0f - 3 * 0.02f, 0.2f);
  EXPECT_EQ(keys::energycount.get(), 2);
  // Back 30 s or more after it: one more bar at the first step.
  engine->clock().advance(30);
  visit(2);
  steps(1);
  EXPECT_EQ(keys::energycount.get(), 1);
}

TEST_F(RefillTest, AnEmptyRowCountsFiveHoursAndAsksForOneNotificationAVisit) {
  stampSecondsAgo(0);
  visit(9);
  steps(1);
  EXPECT_EQ(fullLabel->text, "4:59:59");
  EXPECT_LE(full->gametimer, 18000.0f);
  seconds(3);
  ASSERT_EQ(notifications().requests().size(), 1u);
  const zv::ScheduledNotification& s = notifications().requests()[0];
  const zv::LocalNotification& n = s.notification;
  EXPECT_EQ(n.id, 1);
  EXPECT_EQ(n.delayMs, 18'000'000);
  EXPECT_EQ(n.title, "Energy Bar is full!");
  EXPECT_EQ(n.text, "Come and clear out enemies by taking them down, and clean the city");
  EXPECT_EQ(n.accent.r, 255);
  EXPECT_EQ(n.accent.g, 68);
  EXPECT_EQ(n.accent.b, 68);
  EXPECT_EQ(n.accent.a, 255);
  EXPECT_TRUE(n.sound && n.vibration && n.lights);
  EXPECT_EQ(n.largeIcon, "app_icon");
  EXPECT_EQ(n.soundName, "");
  EXPECT_EQ(n.channel, "default");
  EXPECT_EQ(s.dueUtcMicros - s.askedUtcMicros, int64_t{18'000} * 1'000'000);

  // A second visit asks again, for five hours after that visit, and the new
  // schedule replaces the first.
  engine->clock().advance(600);
  visit(9);
  steps(1);
  EXPECT_EQ(notifications().requests().size(), 2u);
  ASSERT_EQ(notifications().pending().size(), 1u);
  EXPECT_EQ(notifications().pending()[0].askedUtcMicros, notifications().requests()[1].askedUtcMicros);
}

TEST_F(RefillTest, FiveHoursAfterTheStampTheRowFillsAtTheFirstStep) {
  // Whichever of the two refills steps first, the whole row comes back.
  for (bool fullFirst : {false, true}) {
    SCOPED_TRACE(fullFirst ? "full refill first" : "one-bar refill first");
    stampSecondsAgo(18000 + 5);
    visit(9, fullFirst);
    steps(1);
    EXPECT_EQ(keys::energycount.get(), -1);
    EXPECT_EQ(shownCount(), 10);
    EXPECT_NEAR(clock().CheckDate(), 0.0f, 1e-3);
    // The one-bar refill has nothing left to do.
    seconds(1);
    EXPECT_EQ(keys::energycount.get(), -1);
  }
}

TEST_F(RefillTest, TheNotificationComesDueFiveHoursAfterItWasAsked) {
  stampSecondsAgo(0);
  visit(9);
  steps(1);
  engine->clock().advance(18000 - 1);
  steps(1);
  EXPECT_TRUE(notifications().delivered().empty());
  engine->clock().advance(2);
  steps(1);
  ASSERT_EQ(notifications().delivered().size(), 1u);
  EXPECT_TRUE(notifications().pending().empty());
}

TEST_F(RefillTest, AClockSetBackMakesTheCountdownsLonger) {
  stampSecondsAgo(0);
  engine->clock().advance(-100);
  visit(9);
  steps(1);
  EXPECT_NEAR(single->gametimer, 130.0f - 10 * 0.02f, 1e-2);
  EXPECT_NEAR(full->gametimer, 18100.0f - 0.02f, 1e-2);
  EXPECT_EQ(fullLabel->text, "5:01:39");
}

TEST_F(RefillTest, StoredValuesNoDeviceWritesNeverBreakTheRow) {
  struct Case {
    const char* stamp;
    double clockShift;  // seconds the clock moves after the stamp text is stored
    int count;
  } cases[] = {
      {"-9223372036854775808", 0, 9},
      {"9223372036854775807", 0, 9},
      {"", 0, 5},
      {"12abc", 0, 5},
      {"1", 100.0 * 365 * 86400, 9},  // a clock set a century ahead
      {nullptr, -200.0 * 365 * 86400, 9},  // stamp now, clock two centuries back
      {nullptr, 0, std::numeric_limits<int>::max()},
      {nullptr, 0, -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stamp ? c.stamp : "(now)");
    setClock("2026-07-01T12:00:00");
    if (c.stamp) keys::lastSavedDate1.set(c.stamp);
    else clock().SaveDate();
    engine->clock().advance(c.clockShift);
    visit(c.count);
    seconds(5);
    const int after = keys::energycount.get();
    EXPECT_GE(after, std::min(c.count, -1));
    EXPECT_LE(after, std::max(c.count, -1));
    for (const EnergyRefill* r : {static_cast<EnergyRefill*>(single), static_cast<EnergyRefill*>(full)}) {
      EXPECT_TRUE(std::isfinite(r->gametimer));
      EXPECT_LT(std::abs(r->seconds), 60.0f);
      EXPECT_LT(std::abs(r->minutes), 60);
      EXPECT_LT(std::abs(r->hours), 24);
    }
    for (const zv::Text* t : {singleLabel, fullLabel})
      for (char ch : t->text) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(ch)) || ch == ':' || ch == '-');
  }
}

// Spends a bar in the same physics step as the refill gives one back.
class SpendInStep : public zv::Component {
  ZV_COMPONENT(SpendInStep)
 public:
  void fixedUpdate() override {
    if (spent) return;
    spent = true;
    keys::energycount.set(keys::energycount.get() + 1);
  }
  bool spent = false;
};

TEST_F(RefillTest, SpendingAndRefillingInOneStepLosesNoUnit) {
  visit(4);  // no stamp: the refill happens at the first step
  world().create("Spender").addComponent<SpendInStep>();
  steps(1);
  // One unit spent, one given back: the count is where it started.
  EXPECT_EQ(keys::energycount.get(), 4);
}

TEST(CountdownLabel, WholePartsTowardsZeroRemaindersKeepTheirSign) {
  struct Case {
    double t;
    const char* label;
  } cases[] = {
      {17999.5, "4:59:59"}, {0.0, "0:00:00"},        {59.99, "0:00:59"},      {3661.0, "1:01:01"},
      {90000.0, "1:00:00"}, {-0.01, "0:00:00"},      {-5.5, "0:00:-05"},      {-3725.0, "-1:-02:-05"},
      {1e12, "1:46:40"},   {std::nan(""), "0:00:00"}, {-6.4e10, "-17:-46:-40"},
  };
  for (const Case& c : cases) EXPECT_EQ(countdownLabel(countdownParts(c.t)), c.label) << c.t;
}

}  // namespace

ZV_REGISTER(SpendInStep) {}
