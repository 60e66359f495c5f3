/*
 * Counts seconds while the app runs and adds the time it spent away. A coroutine raises
 * counterValue once a second; a pause records the wall-clock time, and the next focus measures the
 * span and adds its whole seconds to the same counter. The pause has to come before the focus, and
 * awayOpen_ carries that order between the two callbacks.
 */
#include "energy/minimise_counter.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "core/screen_helpers.hpp"
#include "energy/date_stamp.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/services/run_in_background.hpp"
#include "platform/ui/text.hpp"

int64_t localTicksNow() {
  zv::DeviceClock& clock = zv::engine().clock();
  return datestamp::ticksFromUnixMicros(clock.utcMicros()) +
         static_cast<int64_t>(clock.utcOffsetSeconds()) * datestamp::kTicksPerSecond;
}

std::string spanText(double seconds) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, seconds);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

void Counter::start() {
  startCoroutine(StartCounter());
  zv::setRunInBackground(engine(), true);
}

zv::Task Counter::StartCounter() {
  // One step a second for as long as the object lives; the label first
  // shows 0 after one second.
  for (;;) {
    co_await zv::waitSeconds(1.0f);
    setText(counterText, "Counter : " + std::to_string(counterValue));
    // Stops at the largest int, since going past it would be signed overflow.
    if (counterValue < std::numeric_limits<int>::max()) ++counterValue;
  }
}

void Counter::onApplicationPause(bool paused) {
  if (!paused) return;
  ++pauseCounter;
  setText(pauseText, "Paused : " + std::to_string(pauseCounter));
  GoToMinimize();
}

void Counter::onApplicationFocus(bool focused) {
  if (!focused) return;
  ++focusCounter;
  setText(resumeText, "Focused : " + std::to_string(focusCounter));
  // Runs after the increment above, because GoToMaximize() tests focusCounter: the second focus is
  // the first that can close a span.
  GoToMaximize();
}

void Counter::GoToMinimize() {
  lastMinimize = localTicksNow();
  awayOpen_ = true;
}

void Counter::GoToMaximize() {
  // The first focus is the one that comes with the app's own start.
  if (focusCounter < 2 || !awayOpen_) return;
  // Closing the span here keeps a further focus without a new pause from adding the same time
  // twice.
  awayOpen_ = false;
  minimizedSeconds = datestamp::secondsBetween(lastMinimize, localTicksNow());
  setText(msgText, "Total Minimized Seconds : " + spanText(minimizedSeconds));
  // Whole seconds towards zero, held inside the int a count is.
  const double sum = static_cast<double>(counterValue) + std::trunc(minimizedSeconds);
  // With the counter at 10, 12.7 s away gives 22. A clock set back makes the span negative and
  // lowers the counter. The clamp comes before the cast because converting a double outside int's
  // range is undefined.
  counterValue = static_cast<int>(std::clamp(sum, static_cast<double>(std::numeric_limits<int>::min()),
                                             static_cast<double>(std::numeric_limits<int>::max())));
}

ZV_REGISTER(Counter) {
  b.op("GoToMinimize", &Counter::GoToMinimize);
  b.op("GoToMaximize", &Counter::GoToMaximize);
  b.field("counterText", &Counter::counterText);
  b.field("pauseText", &Counter::pauseText);
  b.field("resumeText", &Counter::resumeText);
  b.field("msgText", &Counter::msgText);
  b.field("counterValue", &Counter::counterValue);
  b.field("focusCounter", &Counter::focusCounter);
  b.field("pauseCounter", &Counter::pauseCounter);
  b.field("minimizedSeconds", &Counter::minimizedSeconds);
}
