// The device's wall clock: local date-time and UTC offset. It reads the system
// clock until a test or script sets it; from then on it stands still except
// when advanced. Nothing else in the game reads the system clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zv {

struct DateTime {
  int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int millisecond = 0;
};

class DeviceClock {
 public:
  // Microseconds since 1970-01-01 00:00:00 UTC.
  int64_t utcMicros() const;
  // Local offset from UTC in seconds (east positive), by the time zone's
  // rules (TZ) at the clock's current moment, unless fixed by setUtcOffset.
  int utcOffsetSeconds() const;
  // The offset in force at a local wall-clock time (daylight saving included).
  int offsetForLocal(const DateTime& local) const;
  DateTime localNow() const;
  DateTime utcNow() const;

  // Sets the clock to a local date-time, converted with that time's own UTC
  // offset; it stops following the system clock.
  void setLocal(const DateTime& local);
  void setUtcMicros(int64_t micros);
  // Fixes the offset whatever the zone says (tests); followSystem undoes it.
  void setUtcOffset(int seconds) { offsetOverride_ = seconds; }
  void advance(double seconds);
  bool isManual() const { return manual_.has_value(); }
  void followSystem() { manual_.reset(); offsetOverride_.reset(); }

  // "YYYY-MM-DDTHH:MM:SS" (local); nullopt when malformed.
  static std::optional<DateTime> parse(const std::string& text);
  static std::string format(const DateTime& t);
  static int64_t daysFromCivil(int y, int m, int d);
  static DateTime fromUnixMicros(int64_t micros);
  static int64_t toUnixMicros(const DateTime& t);
  // The zone's offset from UTC at a moment (seconds since 1970 UTC).
  static int offsetAtUtc(int64_t utcSeconds);

 private:
  std::optional<int64_t> manual_;
  std::optional<int> offsetOverride_;
};

}  // namespace zv
