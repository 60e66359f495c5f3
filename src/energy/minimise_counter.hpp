// Counter counts seconds on screen and, when the app comes back from being
// minimised, adds the whole seconds it spent away, so its count follows the
// wall clock; it also counts pauses and focus gains. It is fed by the
// window's real minimise / restore and focus events (scripts: `app ...`).
#pragma once

#include <cstdint>
#include <string>

#include "platform/object/component.hpp"
#include "platform/schedule/task.hpp"

namespace zv {
class Text;
}

class Counter : public zv::Component {
  ZV_COMPONENT(Counter)
 public:
  zv::Ref<zv::Text> counterText;  // "Counter : " and the count
  zv::Ref<zv::Text> pauseText;    // "Paused : " and the pause count
  zv::Ref<zv::Text> resumeText;   // "Focused : " and the focus count
  zv::Ref<zv::Text> msgText;      // "Total Minimized Seconds : " and the last span away
  int counterValue = 0;
  int focusCounter = 0;
  int pauseCounter = 0;
  int64_t lastMinimize = 0;       // local wall-clock ticks of the last pause (0: none yet)
  double minimizedSeconds = 0.0;  // from the last pause to the focus that followed

  void start() override;
  void onApplicationPause(bool paused) override;
  void onApplicationFocus(bool focused) override;

  zv::Task StartCounter();
  void GoToMinimize();
  void GoToMaximize();

 private:
  // A pause not yet measured by a focus. Without it a focus that follows no
  // pause (switching windows) would count the whole time since the year 1,
  // and every later focus would count the same minimised span again.
  bool awayOpen_ = false;
};

// The local wall-clock now in ticks (100 ns from 0001-01-01), on the device clock.
int64_t localTicksNow();
// The text the span away is shown with: shortest decimal that reads back the same.
std::string spanText(double seconds);
