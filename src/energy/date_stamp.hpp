// The stored wall-clock stamp: a signed 64-bit date value written as decimal
// text. The low 62 bits count 100-ns ticks from 0001-01-01 00:00:00; bit 63
// set (bit 62 clear) marks a local time whose ticks hold the moment in UTC, so
// it reads back through the device's current offset; with both top bits
// clear the ticks are a wall-clock reading without a zone, taken as they are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace datestamp {

inline constexpr int64_t kTicksPerSecond = 10'000'000;
inline constexpr int64_t kTicksPerDay = kTicksPerSecond * 86'400;
// 1970-01-01 00:00:00 in ticks from the start of year 1.
inline constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
// 9999-12-31 23:59:59.9999999, the last tick a date can hold.
inline constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;
inline constexpr uint64_t kLocalBit = uint64_t{1} << 63;
inline constexpr uint64_t kUtcBit = uint64_t{1} << 62;
inline constexpr uint64_t kTicksMask = kUtcBit - 1;

enum class Kind { Unzoned, Utc, Local };

struct Stamp {
  Kind kind = Kind::Unzoned;
  // Unzoned: wall-clock ticks. Utc and Local: the moment in UTC ticks (a local
  // time close to year 1 east of Greenwich can be a little below zero).
  int64_t ticks = 0;
};

// A signed decimal 64-bit integer and nothing else: no spaces, no '+', no
// fraction, no overflow.
std::optional<int64_t> parseDecimal(std::string_view text);

// The stamp a 64-bit value holds; nullopt when its ticks name no date.
std::optional<Stamp> decode(int64_t value);
// The 64-bit value of a local time given as UTC ticks.
int64_t encodeLocal(int64_t utcTicks);

// Ticks of a moment given in microseconds since 1970-01-01 UTC (clamped to
// the dates a stamp can hold).
int64_t ticksFromUnixMicros(int64_t micros);

// Wall-clock ticks of the stamp read on a device whose offset from UTC is
// `utcOffsetSeconds` now.
int64_t wallTicks(const Stamp& s, int utcOffsetSeconds);

// b - a in seconds, for ticks that may lie far apart.
double secondsBetween(int64_t aTicks, int64_t bTicks);

}  // namespace datestamp
