// The device clock: date-time text in and out, set and advanced by tests and
// scripts, and the calendar arithmetic under it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/engine/device_clock.hpp"

namespace {

using zv::DeviceClock;

TEST(DeviceClockText, ParsesOnlyRealLocalTimes) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {"2026-12-23T08:30:00", true},
      {"2026-12-23 08:30:00", true},
      {"2024-02-29T00:00:00", true},   // a leap day
      {"0001-01-01T00:00:00", true},   // the first moment the game's stamps know
      {"2026-02-29T00:00:00", false},  // no leap day that year
      {"1900-02-29T00:00:00", false},
      {"2000-02-29T12:00:00", true},
      {"2026-04-31T00:00:00", false},
      {"2026-13-01T00:00:00", false},
      {"2026-00-10T00:00:00", false},
      {"2026-01-01T24:00:00", false},
      {"2026-01-01T-1:00:00", false},
      {"2026-01-01T10:-5:00", false},
      {"2026-01-01T10:00:60", false},
      {"2026-01-01T10:00", false},
      {"2026-01-01T10:00:00Z", false},
      {"2026-01-01T10: 5:00", false},
      {"+026-01-01T10:05:00", false},
      {"", false},
      {"yesterday", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto t = DeviceClock::parse(c.text);
    EXPECT_EQ(t.has_value(), c.ok);
    if (t && c.text[10] == 'T') {
      EXPECT_EQ(DeviceClock::format(*t), c.text);
    }
  }
}

TEST(DeviceClockCalendar, UnixTimeRoundTripsAcrossEras) {
  const char* moments[] = {"1970-01-01T00:00:00", "1969-12-31T23:59:59", "0001-01-01T00:00:00",
                           "2000-02-29T23:59:59", "2038-01-19T03:14:08", "9999-12-31T23:59:59"};
  for (const char* m : moments) {
    SCOPED_TRACE(m);
    auto t = DeviceClock::parse(m);
    ASSERT_TRUE(t);
    EXPECT_EQ(DeviceClock::format(DeviceClock::fromUnixMicros(DeviceClock::toUnixMicros(*t))), m);
  }
  EXPECT_EQ(DeviceClock::toUnixMicros(*DeviceClock::parse("1970-01-02T00:00:01")), 86401LL * 1000000);
  EXPECT_EQ(DeviceClock::toUnixMicros(*DeviceClock::parse("0001-01-01T00:00:00")), -62135596800LL * 1000000);
}

TEST(DeviceClockControl, ASetClockStandsStillUntilAdvanced) {
  DeviceClock c;
  EXPECT_FALSE(c.isManual());
  c.setUtcOffset(3600);
  c.setLocal(*DeviceClock::parse("2026-06-30T23:30:00"));
  EXPECT_TRUE(c.isManual());
  EXPECT_EQ(DeviceClock::format(c.localNow()), "2026-06-30T23:30:00");
  EXPECT_EQ(DeviceClock::format(c.utcNow()), "2026-06-30T22:30:00");
  c.advance(1800.5);
  EXPECT_EQ(DeviceClock::format(c.localNow()), "2026-07-01T00:00:00");
  EXPECT_EQ(c.localNow().millisecond, 500);
  c.advance(-86400);
  EXPECT_EQ(DeviceClock::format(c.localNow()), "2026-06-30T00:00:00");
  c.followSystem();
  EXPECT_FALSE(c.isManual());
}

// Sets TZ for one test and puts the old zone back.
struct ZoneForTest {
  explicit ZoneForTest(const char* tz) {
    if (const char* o = std::getenv("TZ")) old = o;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ZoneForTest() {
    if (old) setenv("TZ", old->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  std::optional<std::string> old;
};

TEST(DeviceClockZone, ASetTimeUsesItsOwnOffsetAndFollowsTheRulesOnwards) {
  ZoneForTest berlin("Europe/Berlin");
  struct Case {
    const char* set;
    const char* utc;       // what the clock's UTC reads at once
    double advance;        // then moved on by this many seconds
    const char* localThen;
    int offsetThen;
  } cases[] = {
      // Summer and winter, whatever today's real date is.
      {"2026-07-01T12:00:00", "2026-07-01T10:00:00", 0, "2026-07-01T12:00:00", 7200},
      {"2026-12-01T12:00:00", "2026-12-01T11:00:00", 0, "2026-12-01T12:00:00", 3600},
      // Across the spring change (02:00 CET becomes 03:00 CEST).
      {"2026-03-29T01:30:00", "2026-03-29T00:30:00", 3600, "2026-03-29T03:30:00", 7200},
      // Across the autumn change (03:00 CEST becomes 02:00 CET).
      {"2026-10-25T01:30:00", "2026-10-24T23:30:00", 7200, "2026-10-25T02:30:00", 3600},
      // A winter time set, then a long advance into summer.
      {"2026-01-15T08:00:00", "2026-01-15T07:00:00", 180.0 * 86400, "2026-07-14T09:00:00", 7200},
  };
  for (const Case& c : cases) {
    DeviceClock clock;
    clock.setLocal(*DeviceClock::parse(c.set));
    EXPECT_EQ(DeviceClock::format(clock.utcNow()), c.utc) << c.set;
    EXPECT_EQ(DeviceClock::format(clock.localNow()), c.set);
    clock.advance(c.advance);
    EXPECT_EQ(DeviceClock::format(clock.localNow()), c.localThen) << c.set;
    EXPECT_EQ(clock.utcOffsetSeconds(), c.offsetThen) << c.set;
  }
}

TEST(DeviceClockZone, AWildAdvanceStaysAClock) {
  DeviceClock clock;
  clock.setUtcOffset(0);
  clock.setLocal(*DeviceClock::parse("2026-07-01T12:00:00"));
  clock.advance(1e300);
  const int64_t far = clock.utcMicros();
  EXPECT_GT(far, 0);
  clock.advance(-1e300);
  clock.advance(-1e300);
  EXPECT_LT(clock.utcMicros(), 0);
}

}  // namespace
