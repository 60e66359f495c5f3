#include "platform/engine/device_clock.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace zv {

namespace {
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
}  // namespace

int64_t DeviceClock::daysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

DateTime DeviceClock::fromUnixMicros(int64_t micros) {
  int64_t secs = micros >= 0 ? micros / 1000000 : -((-micros + 999999) / 1000000);
  int64_t rem = micros - secs * 1000000;
  int64_t days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
  int64_t sod = secs - days * 86400;
  int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp + (mp < 10 ? 3 : -9);
  y += m <= 2;
  DateTime t;
  t.year = static_cast<int>(y);
  t.month = static_cast<int>(m);
  t.day = static_cast<int>(d);
  t.hour = static_cast<int>(sod / 3600);
  t.minute = static_cast<int>(sod / 60 % 60);
  t.second = static_cast<int>(sod % 60);
  t.millisecond = static_cast<int>(rem / 1000);
  return t;
}

int64_t DeviceClock::toUnixMicros(const DateTime& t) {
  int64_t days = daysFromCivil(t.year, t.month, t.day);
  int64_t secs = days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
  return secs * 1000000 + t.millisecond * 1000;
}

int64_t DeviceClock::utcMicros() const {
  if (manual_) return *manual_;
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

int DeviceClock::offsetAtUtc(int64_t utcSeconds) {
  std::time_t t = static_cast<std::time_t>(utcSeconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) return 0;
  return static_cast<int>(local.tm_gmtoff);
}

int DeviceClock::utcOffsetSeconds() const {
  if (offsetOverride_) return *offsetOverride_;
  // The zone's rules at the clock's own moment: a set clock that runs across
  // a daylight-saving change changes its offset there, as a device does.
  return offsetAtUtc(floorDiv(utcMicros(), 1000000));
}

int DeviceClock::offsetForLocal(const DateTime& local) const {
  if (offsetOverride_) return *offsetOverride_;
  // Guess with the offset at the wall-clock reading taken as UTC, then take
  // the offset in force at the moment that guess names. Two passes settle
  // every time a zone has; a wall time that a spring change skips lands an
  // hour on, as a phone's clock would put it.
  const int64_t wall = floorDiv(toUnixMicros(local), 1000000);
  const int first = offsetAtUtc(wall);
  const int second = offsetAtUtc(wall - first);
  return second;
}

DateTime DeviceClock::localNow() const {
  return fromUnixMicros(utcMicros() + static_cast<int64_t>(utcOffsetSeconds()) * 1000000);
}
DateTime DeviceClock::utcNow() const { return fromUnixMicros(utcMicros()); }

void DeviceClock::setLocal(const DateTime& local) {
  // The offset of the local time being set (daylight saving included), not
  // the one in force today; and it is not frozen: the zone's rules go on
  // applying as the set clock advances.
  manual_ = toUnixMicros(local) - static_cast<int64_t>(offsetForLocal(local)) * 1000000;
}

void DeviceClock::setUtcMicros(int64_t micros) { manual_ = micros; }

void DeviceClock::advance(double seconds) {
  if (!manual_) manual_ = utcMicros();
  // Held within 100,000 years of 1970 either way: far past any date, and far
  // from overflowing the microsecond count.
  constexpr int64_t kMaxMicros = int64_t{31'557'600} * 1'000'000 * 100'000;
  const double step = std::clamp(seconds * 1e6, -static_cast<double>(kMaxMicros), static_cast<double>(kMaxMicros));
  *manual_ = std::clamp(*manual_ + static_cast<int64_t>(step), -kMaxMicros, kMaxMicros);
}

std::optional<DateTime> DeviceClock::parse(const std::string& text) {
  DateTime t;
  char sep = 0;
  int n = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &t.year, &t.month, &t.day, &sep, &t.hour,
                  &t.minute, &t.second, &n) != 7 ||
      static_cast<size_t>(n) != text.size() || (sep != 'T' && sep != ' '))
    return std::nullopt;
  // Digits exactly where they belong: sscanf alone lets "-1", " 5" and "+5" through.
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
    if (text.size() != 19 || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  if (text[4] != '-' || text[7] != '-' || text[13] != ':' || text[16] != ':') return std::nullopt;
  static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
  int monthDays = t.month >= 1 && t.month <= 12 ? mdays[t.month - 1] + (t.month == 2 && leap) : 0;
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > monthDays || t.hour > 23 || t.minute > 59 ||
      t.second > 59 || t.year < 1)
    return std::nullopt;
  return t;
}

std::string DeviceClock::format(const DateTime& t) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buf;
}

}  // namespace zv
