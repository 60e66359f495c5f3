/*
 * Reads and writes one decimal stamp in the preferences and measures the seconds from it to the
 * device clock's local time. awake sets the key, so it has to run before CheckDate or SaveDate.
 * CheckDate fills currentdate and oldDate, and the text getters format those two fields, so their
 * texts are as old as the last CheckDate. SaveDate writes the store only and leaves both fields
 * alone.
 */
#include "energy/wall_clock_stamp.hpp"

#include <algorithm>
#include <string>

#include "core/game_keys.hpp"
#include "energy/date_stamp.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"

zv::Ref<TimeMaster> TimeMaster::instance;

namespace {

// A stamp that is not a date is said once per run: only SaveDate writes the
// key, so it can only come from a damaged store, and reading it as absent
// costs the player nothing (the refill's wait counts as long over).
bool gBadStampSaid = false;

// Falls back to the stamp 1 both when the text is no number and when the number decodes to no
// stamp. The last dereference relies on decode accepting 1.
datestamp::Stamp readStamp(const std::string& key) {
  const std::string text = zv::prefs().getString(key, keys::lastSavedDate1.def);
  if (auto v = datestamp::parseDecimal(text))
    if (auto s = datestamp::decode(*v)) return *s;
  if (!gBadStampSaid) {
    gBadStampSaid = true;
    std::string shown = text.size() > 40 ? text.substr(0, 40) + "..." : text;
    zv::log().warning("TimeMaster: the stored \"" + key + "\" \"" + shown + "\" is not a date; read as \"" +
                      std::string(keys::lastSavedDate1.def) + "\"");
  }
  return *datestamp::decode(1);
}

// Dividing by 10 turns 100 ns ticks into microseconds. The ticks already hold local time, so no
// offset is added here.
std::string ticksText(int64_t wallTicks) {
  const int64_t micros = (wallTicks - datestamp::kUnixEpochTicks) / 10;
  return zv::DeviceClock::format(zv::DeviceClock::fromUnixMicros(micros));
}

}  // namespace

void TimeMaster::awake() {
  instance = this;
  saveloc = std::string(keys::lastSavedDate1.name);
}

float TimeMaster::CheckDate() {
  zv::DeviceClock& clock = engine().clock();
  const int offset = clock.utcOffsetSeconds();
  // The offset is widened first because one hour is already 36,000,000,000 ticks, far beyond 32
  // bits.
  currentdate = datestamp::ticksFromUnixMicros(clock.utcMicros()) + static_cast<int64_t>(offset) * datestamp::kTicksPerSecond;
  // The same offset reading serves both times, so they are compared in one zone.
  oldDate = datestamp::wallTicks(readStamp(saveloc), offset);
  return static_cast<float>(datestamp::secondsBetween(oldDate, currentdate));
}

void TimeMaster::SaveDate() {
  const int64_t utc = datestamp::ticksFromUnixMicros(engine().clock().utcMicros());
  zv::prefs().setString(saveloc, std::to_string(datestamp::encodeLocal(utc)));
}

std::string TimeMaster::currentText() const { return ticksText(currentdate); }
std::string TimeMaster::oldText() const { return ticksText(oldDate); }

ZV_REGISTER(TimeMaster) {
  b.op("SaveDate", &TimeMaster::SaveDate);
  b.readOnlyProperty<std::string>("currentdate", [](const TimeMaster& t) { return t.currentText(); });
  b.readOnlyProperty<std::string>("oldDate", [](const TimeMaster& t) { return t.oldText(); });
  b.field("saveloc", &TimeMaster::saveloc);
  b.staticField("instance", &TimeMaster::instance);
}

ZV_STATIC_RESET {
  TimeMaster::instance = nullptr;
  gBadStampSaid = false;
}
