// Numbers written on the command line and in scripts: read whole, into the
// type they end up in, and only inside the limits the caller states. A value
// that does not fit is refused, never wrapped, rounded to zero or clamped.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zv {

// Limits of a run's length and pace, shared by --frames/--seconds/--frame-time
// and the script commands frames/seconds.
inline constexpr int64_t kMaxFrames = 1'000'000'000;  // [frames] about 190 days at 60 fps
inline constexpr double kMinFrameTime = 1e-4;         // [s]
inline constexpr double kMaxFrameTime = 1.0;          // [s]
// [s] the longest stretch of game time one request may ask for: even at the
// shortest frame time it stays within kMaxFrames.
inline constexpr double kMaxSeconds = static_cast<double>(kMaxFrames) * kMinFrameTime;

// Decimal digits with an optional leading '-', nothing else (no spaces, no
// '+', no fraction); nullopt outside [lo, hi] or when it overflows.
std::optional<int64_t> readWhole(std::string_view text, int64_t lo, int64_t hi);
// Decimal digits only, any value 0 .. 2^64 - 1; nullopt past that.
std::optional<uint64_t> readUnsigned(std::string_view text);
// A finite decimal number in [lo, hi] (no spaces, no hex, no inf or nan).
std::optional<double> readReal(std::string_view text, double lo, double hi);

// Frames a stretch of `seconds` takes at `frameTime`: ceil(seconds / frameTime),
// without letting the float frame time turn 1 s of 0.02-s frames into 51.
// [Limit: seconds in 0..kMaxSeconds, frameTime in kMinFrameTime..kMaxFrameTime;
// the result never exceeds kMaxFrames]
int64_t framesForSeconds(double seconds, float frameTime);

}  // namespace zv
