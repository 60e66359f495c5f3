// The mission clock on "GameManager": counts the mission's limit down on the
// mission screen and raises the time-up panel at zero. It counts only while
// enabled; the briefing's dismissal enables it, a pending result disables it.
#pragma once

#include <string>

#include "platform/object/component.hpp"

namespace zv {
class Text;
}

class GameTimerScript : public zv::Component {
  ZV_COMPONENT(GameTimerScript)
 public:
  static constexpr const char* kTimeUpReason = "You havn't completed task in given Time?";
  // Seconds allowed for `mission`; 0 for a number outside 1 to 10.
  static float limitFor(int mission);
  // "h:mm:ss" of a time left in seconds, as the clock shows it.
  static std::string display(float secondsLeft);

  zv::Ref<zv::Text> gametimertxt;
  float gametimer = 30.0f;  // seconds left
  float seconds = 0.0f;
  int minutes = 0;
  int hours = 0;
  zv::Ref<zv::GameObject> timeuppanel;

  void start() override;
  void update() override;

  void okbtn();

 private:
  zv::Ref<zv::GameObject> player_;
  // The clock face last written out, and the time it shows.
  std::string shown_;
  int shownHours_ = 0, shownMinutes_ = 0;
  float shownSeconds_ = 0.0f;
};
