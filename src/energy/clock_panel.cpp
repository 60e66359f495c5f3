/*
 * Keeps a countdown that starts from the age of the saved stamp, runs down by frame time and is
 * drawn as a raw number of seconds. ResetClock(), reached from the button or as a registered
 * operation, saves a new stamp and starts the countdown again.
 */
#include "energy/clock_panel.hpp"

#include <charconv>
#include <string>

#include "energy/energy_refills.hpp"
#include "energy/wall_clock_stamp.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"
#include "platform/ui/gui.hpp"

zv::Ref<RealTimeCounter> RealTimeCounter::instance;

namespace {
float checkDate() {
  TimeMaster* tm = TimeMaster::instance.get();
  return tm ? tm->CheckDate() : 0.0f;
}
}  // namespace

void RealTimeCounter::start() {
  instance = this;
  // A stamp 40 s old leaves 260; one older than five minutes gives a negative time, and update()
  // keeps counting below zero.
  timer = kSpanSeconds - checkDate();
}

void RealTimeCounter::update() { timer -= zv::gameTime().deltaTime(); }

void RealTimeCounter::onGui() {
  if (zv::gui::button(kSaveButton, "Save Time")) ResetClock();
  zv::gui::button(kCheckButton, "Check Time");  // shows the label under it; a press does nothing
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, timer);
  zv::gui::label(kCheckButton, ec == std::errc() ? std::string_view(buf, end - buf) : std::string_view("0"));
}

void RealTimeCounter::ResetClock() {
  if (TimeMaster* tm = TimeMaster::instance.get()) tm->SaveDate();
  // Has to follow SaveDate(), so that the age is measured from the new stamp.
  timer = kSpanSeconds - checkDate();
  if (EnergyTag* tag = EnergyTag::instance.get()) tag->gametimer -= checkDate();
}

ZV_REGISTER(RealTimeCounter) {
  b.op("ResetClock", &RealTimeCounter::ResetClock);
  b.field("timer", &RealTimeCounter::timer);
  b.staticField("instance", &RealTimeCounter::instance);
}

ZV_STATIC_RESET { RealTimeCounter::instance = nullptr; }
