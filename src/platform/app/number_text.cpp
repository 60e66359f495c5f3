/*
 * Turns text into numbers strictly and seconds into a frame count. The readers share one pattern:
 * parse with from_chars, then refuse the text unless every character was used and the value fits.
 */
#include "platform/app/number_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zv {

std::optional<int64_t> readWhole(std::string_view text, int64_t lo, int64_t hi) {
  int64_t v = 0;
  const char* end = text.data() + text.size();
  // from_chars stops at the first character it cannot use, so "12x" leaves at before end and is
  // refused. Overflow comes back in ec.
  auto [at, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || ec != std::errc{} || at != end || v < lo || v > hi) return std::nullopt;
  return v;
}

std::optional<uint64_t> readUnsigned(std::string_view text) {
  // from_chars takes no sign for an unsigned type, so "-1" is refused here.
  uint64_t v = 0;
  const char* end = text.data() + text.size();
  auto [at, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || ec != std::errc{} || at != end) return std::nullopt;
  return v;
}

std::optional<double> readReal(std::string_view text, double lo, double hi) {
  double v = 0;
  const char* end = text.data() + text.size();
  auto [at, ec] = std::from_chars(text.data(), end, v, std::chars_format::general);
  if (text.empty() || ec != std::errc{} || at != end || !std::isfinite(v) || v < lo || v > hi) return std::nullopt;
  return v;
}

int64_t framesForSeconds(double seconds, float frameTime) {
  // Half the shortest frame time is the floor for the divisor: it rules out division by zero, yet
  // leaves 1e-4f alone, which is slightly below 1e-4 as a double.
  const double x = std::clamp(seconds, 0.0, kMaxSeconds) / std::max(static_cast<double>(frameTime), kMinFrameTime * 0.5);
  // 0.02f is a little under 0.02, so 1 s gives x of about 50.000001 and a plain ceil would say 51.
  // Taking off a millionth of x gives 49.99995, which rounds up to 50.
  const double frames = std::ceil(x - 1e-6 * std::max(1.0, x));
  return static_cast<int64_t>(std::clamp(frames, 0.0, static_cast<double>(kMaxFrames)));
}

}  // namespace zv
