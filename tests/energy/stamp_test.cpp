// The stored stamp against values worked out by hand (ticks of 100 ns from
// 0001-01-01; bit 63 marks a local time whose ticks are UTC), in Berlin so
// that the offset is not zero and changes with daylight saving.
#include <cmath>

#include "energy_fixture.hpp"

namespace {

class StampTest : public EnergyFixture {
 public:
  void SetUp() override {
    EnergyFixture::SetUp();
    engine->clock().followSystem();  // the zone's own offsets from here on
  }
  ScopedTimeZone berlin{"Europe/Berlin"};
};

TEST_F(StampTest, SavedStampsAreUtcTicksWithTheLocalBit) {
  struct Case {
    const char* local;
    const char* stamp;
  } cases[] = {
      // 2026-07-01 12:00 CEST is 10:00 UTC: 639184968000000000 ticks, minus 2^63.
      {"2026-07-01T12:00:00", "-8584187068854775808"},
      // 2026-12-01 12:00 CET is 11:00 UTC.
      {"2026-12-01T12:00:00", "-8584054840854775808"},
      // Local midnight of 1 July is still 30 June in UTC.
      {"2026-07-01T00:00:00", "-8584187500854775808"},
  };
  for (const Case& c : cases) {
    setClock(c.local);
    clock().SaveDate();
    EXPECT_EQ(keys::lastSavedDate1.get(), c.stamp) << c.local;
    // Read straight back it is no time ago, and names the same local time.
    EXPECT_FLOAT_EQ(clock().CheckDate(), 0.0f) << c.local;
    EXPECT_EQ(clock().oldText(), c.local);
    EXPECT_EQ(clock().currentText(), c.local);
  }
}

TEST_F(StampTest, ReadsEveryKindOfStoredText) {
  setClock("2026-07-01T12:00:00");  // CEST, 10:00 UTC
  struct Case {
    const char* stamp;  // nullptr: no key at all
    double secondsAgo;
    const char* oldLocal;
  } cases[] = {
      // Local, ten seconds before now.
      {"-8584187068954775808", 10.0, "2026-07-01T11:59:50"},
      // Without a zone: 2026-07-01 11:59:50 as a wall-clock reading, taken as it is.
      {"639185039900000000", 10.0, "2026-07-01T11:59:50"},
      // Absent, and "1": one tick after the start of year 1.
      {nullptr, 63918504000.0 - 1e-7, "0001-01-01T00:00:00"},
      {"1", 63918504000.0 - 1e-7, "0001-01-01T00:00:00"},
      // The lowest value: a local time of tick 0, read in today's +2 h.
      {"-9223372036854775808", 63918504000.0 - 7200.0, "0001-01-01T02:00:00"},
      // Not dates at all: read as absent.
      {"9223372036854775807", 63918504000.0 - 1e-7, "0001-01-01T00:00:00"},
      {"", 63918504000.0 - 1e-7, "0001-01-01T00:00:00"},
      {"12abc", 63918504000.0 - 1e-7, "0001-01-01T00:00:00"},
      {" 5", 63918504000.0 - 1e-7, "0001-01-01T00:00:00"},
      {"99999999999999999999", 63918504000.0 - 1e-7, "0001-01-01T00:00:00"},
  };
  for (const Case& c : cases) {
    if (c.stamp) {
      keys::lastSavedDate1.set(c.stamp);
    } else {
      engine->prefs().deleteKey(keys::lastSavedDate1.name);
    }
    const float elapsed = clock().CheckDate();
    EXPECT_NEAR(elapsed, c.secondsAgo, std::abs(c.secondsAgo) * 1e-6 + 1e-3) << (c.stamp ? c.stamp : "(absent)");
    EXPECT_EQ(clock().oldText(), c.oldLocal) << (c.stamp ? c.stamp : "(absent)");
    // Reading changes nothing stored.
    EXPECT_EQ(engine->prefs().hasKey(keys::lastSavedDate1.name), c.stamp != nullptr);
    if (c.stamp) {
      EXPECT_EQ(keys::lastSavedDate1.get(), c.stamp);
    }
  }
  // A stamp that is not a date is said once, not every step.
  EXPECT_EQ(engine->log().count("is not a date"), 1u);
}

TEST_F(StampTest, AStampSavedInSummerReadsTheSameSpanInWinter) {
  // Saved under +2 h, read under +1 h: the local bit stores the moment, so
  // the span is the real time between, not an hour off.
  setClock("2026-10-24T12:00:00");
  clock().SaveDate();
  setClock("2026-10-25T12:00:00");  // after the change back to CET
  EXPECT_FLOAT_EQ(clock().CheckDate(), 25.0f * 3600.0f);
}

TEST(StampBits, ExtremesDecodeOrAreRefused) {
  using namespace datestamp;
  EXPECT_EQ(parseDecimal("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(parseDecimal("+5"), std::nullopt);
  EXPECT_EQ(parseDecimal("5.0"), std::nullopt);
  // A local time just before year 1 in UTC (year 1 east of Greenwich) is
  // written wrapped and reads back as the same moment.
  const int64_t oneHourBefore = -3600 * kTicksPerSecond;
  auto back = decode(encodeLocal(oneHourBefore));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->kind, Kind::Local);
  EXPECT_EQ(back->ticks, oneHourBefore);
  // UTC-flagged values hold a moment too; past the last date nothing does.
  EXPECT_EQ(decode(static_cast<int64_t>(kUtcBit | 5))->kind, Kind::Utc);
  EXPECT_EQ(decode(kMaxTicks + 1), std::nullopt);
  EXPECT_EQ(decode(static_cast<int64_t>(kLocalBit | (kUtcBit - 2 * kTicksPerDay))), std::nullopt);
}

}  // namespace
