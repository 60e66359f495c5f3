// Wall-clock stamps read back from the store or a script: the device clock's
// parser takes exactly "YYYY-MM-DDTHH:MM:SS" and refuses everything else, and
// what it takes formats back to the same time.
//
// The energy refill's own stamp reader belongs in this target too: when it
// lands, call it here on the same text (it must refuse or read a time that
// formats back), and add its stamps to corpus/clock_stamp.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.hpp"
#include "platform/engine/device_clock.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (auto t = zv::DeviceClock::parse(text)) {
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
  return 0;
}
