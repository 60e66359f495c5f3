// TimeMaster keeps the energy refills' wall-clock stamp in the store and
// tells how many seconds have passed since it. Every wall-clock read goes
// through the device clock, so scripts' `clock set` / `clock advance` move it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/object/component.hpp"

class TimeMaster : public zv::Component {
  ZV_COMPONENT(TimeMaster)
 public:
  static zv::Ref<TimeMaster> instance;  // the last one created; every caller uses it

  // Both in wall-clock ticks (100 ns from 0001-01-01 00:00:00, local time).
  int64_t currentdate = 0;  // the time read by the last CheckDate
  int64_t oldDate = 0;      // the stamp read by the last CheckDate
  std::string saveloc;      // preference key of the stamp

  void awake() override;

  // Seconds from the stored stamp to now (negative when the clock was set
  // back before it). Changes nothing stored.
  float CheckDate();
  // Stores the current local time as the stamp.
  void SaveDate();

  // currentdate and oldDate as "YYYY-MM-DDTHH:MM:SS" (for scripts and the inspector).
  std::string currentText() const;
  std::string oldText() const;
};
