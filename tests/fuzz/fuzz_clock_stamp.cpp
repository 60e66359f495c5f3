// Wall-clock stamps read back from the store or a script, through both of the
// game's readers on the same text:
// - the device clock's parser takes exactly "YYYY-MM-DDTHH:MM:SS" and refuses
//   everything else, and what it takes formats back to the same time;
// - the energy refills' stamp reader (TimeMaster's stored decimal value) takes
//   a whole signed 64-bit number or nothing, decodes only values whose ticks
//   name a date, and every decoded stamp gives wall-clock times and spans with
//   no overflow, and shows as a date the clock's parser reads back.
#include <cstdint>
#include <string>

#include "energy/date_stamp.hpp"
#include "fuzz/fuzz_check.hpp"
#include "platform/engine/device_clock.hpp"

namespace {

void checkClockText(const std::string& text) {
  auto t = zv::DeviceClock::parse(text);
  if (!t) return;
  ZV_FUZZ_CHECK(t->month >= 1 && t->month <= 12 && t->day >= 1 && t->day <= 31);
  ZV_FUZZ_CHECK(t->hour >= 0 && t->hour < 24 && t->minute >= 0 && t->minute < 60 && t->second >= 0 &&
                t->second < 61);
  const std::string again = zv::DeviceClock::format(*t);
  auto back = zv::DeviceClock::parse(again);
  ZV_FUZZ_CHECK(back.has_value());
  ZV_FUZZ_CHECK(zv::DeviceClock::toUnixMicros(*back) == zv::DeviceClock::toUnixMicros(*t));
  const zv::DateTime round = zv::DeviceClock::fromUnixMicros(zv::DeviceClock::toUnixMicros(*t));
  ZV_FUZZ_CHECK(zv::DeviceClock::format(round) == again);
}

int64_t floorSeconds(int64_t micros) {
  const int64_t s = micros / 1'000'000;
  return (micros % 1'000'000 < 0 ? s - 1 : s) * 1'000'000;
}

void checkStoredStamp(const std::string& text) {
  auto value = datestamp::parseDecimal(text);
  if (!value) return;
  // A whole number and nothing else: its own decimal reads back the same.
  ZV_FUZZ_CHECK(datestamp::parseDecimal(std::to_string(*value)) == value);
  auto stamp = datestamp::decode(*value);
  if (!stamp) return;
  ZV_FUZZ_CHECK(stamp->ticks >= -datestamp::kTicksPerDay && stamp->ticks <= datestamp::kMaxTicks);
  if (stamp->kind == datestamp::Kind::Local) {
    // Saving the moment again writes the same value (the UTC bit means
    // nothing beside the local one).
    ZV_FUZZ_CHECK(datestamp::encodeLocal(stamp->ticks) ==
                  static_cast<int64_t>(static_cast<uint64_t>(*value) & ~datestamp::kUtcBit));
  } else {
    ZV_FUZZ_CHECK(stamp->ticks >= 0);
  }
  // The zones a device can be in, and spans to the clock's edges.
  const int64_t edges[] = {datestamp::ticksFromUnixMicros(INT64_MIN), datestamp::ticksFromUnixMicros(0),
                           datestamp::ticksFromUnixMicros(INT64_MAX)};
  for (int offset : {-12 * 3600, -3600, 0, 5 * 3600 + 1800, 14 * 3600}) {
    const int64_t wall = datestamp::wallTicks(*stamp, offset);
    for (int64_t now : edges) {
      const double span = datestamp::secondsBetween(wall, now);
      ZV_FUZZ_CHECK(span == span);  // never NaN
    }
    if (wall < 0 || wall > datestamp::kMaxTicks) continue;  // before year 1 or past 9999 in that zone
    // What the inspector shows: the wall time as a date, read back whole.
    const int64_t micros = (wall - datestamp::kUnixEpochTicks) / 10;
    const std::string shown = zv::DeviceClock::format(zv::DeviceClock::fromUnixMicros(micros));
    auto back = zv::DeviceClock::parse(shown);
    ZV_FUZZ_CHECK(back.has_value());
    ZV_FUZZ_CHECK(zv::DeviceClock::toUnixMicros(*back) == floorSeconds(micros));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  checkClockText(text);
  checkStoredStamp(text);
  return 0;
}
