#include "energy/date_stamp.hpp"

#include <algorithm>
#include <charconv>

namespace datestamp {

std::optional<int64_t> parseDecimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int64_t v = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  auto [end, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || end != last) return std::nullopt;
  return v;
}

std::optional<Stamp> decode(int64_t value) {
  const uint64_t bits = static_cast<uint64_t>(value);
  int64_t ticks = static_cast<int64_t>(bits & kTicksMask);
  if (bits & kLocalBit) {
    // A local time just after year 1 east of Greenwich is a UTC moment just
    // before it; it is written wrapped into the top of the tick range.
    if (ticks > static_cast<int64_t>(kUtcBit) - kTicksPerDay) ticks -= static_cast<int64_t>(kUtcBit);
    if (ticks < -kTicksPerDay || ticks > kMaxTicks) return std::nullopt;
    return Stamp{Kind::Local, ticks};
  }
  if (ticks > kMaxTicks) return std::nullopt;
  return Stamp{(bits & kUtcBit) ? Kind::Utc : Kind::Unzoned, ticks};
}

int64_t encodeLocal(int64_t utcTicks) {
  const int64_t t = std::clamp(utcTicks, -kTicksPerDay, kMaxTicks);
  return static_cast<int64_t>((static_cast<uint64_t>(t) & kTicksMask) | kLocalBit);
}

int64_t ticksFromUnixMicros(int64_t micros) {
  // Past the last date (or before the first) the clock is held at the edge.
  constexpr int64_t kMinMicros = (-kTicksPerDay - kUnixEpochTicks) / 10;
  constexpr int64_t kMaxMicros = (kMaxTicks - kUnixEpochTicks) / 10;
  return std::clamp(micros, kMinMicros, kMaxMicros) * 10 + kUnixEpochTicks;
}

int64_t wallTicks(const Stamp& s, int utcOffsetSeconds) {
  if (s.kind == Kind::Unzoned) return s.ticks;
  return s.ticks + static_cast<int64_t>(utcOffsetSeconds) * kTicksPerSecond;
}

double secondsBetween(int64_t aTicks, int64_t bTicks) {
  int64_t d = 0;
  if (!__builtin_sub_overflow(bTicks, aTicks, &d)) return static_cast<double>(d) / kTicksPerSecond;
  return (static_cast<double>(bTicks) - static_cast<double>(aTicks)) / kTicksPerSecond;
}

}  // namespace datestamp
