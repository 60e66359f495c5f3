// The energy meter's refills with wall-clock time. EnergyTag sits beside a
// bar row and gives back one bar 30 s after the stamp, at most once per scene
// visit; EnergyTag1 sits on the row's last bar (index 9, hidden only when the
// energy is empty) and, while that bar is hidden, counts five hours from the
// stamp, asks for the "Energy Bar is full!" notification and fills the whole
// row when its count runs out. Both show the time left as h:mm:ss.
#pragma once

#include <string>

#include "platform/object/component.hpp"
#include "platform/services/notifications.hpp"

namespace zv {
class Image;
class Text;
}  // namespace zv

// The countdown's parts: whole parts taken towards zero, remainders keeping
// the sign of the time left (so a negative time reads "0:00:-05").
struct CountdownParts {
  float seconds = 0.0f;
  int minutes = 0;
  int hours = 0;
};
CountdownParts countdownParts(double secondsLeft);
// "{h}:{mm}:{ss}", e.g. 4:59:59.
std::string countdownLabel(const CountdownParts& p);

// What the two refill classes share: their fields (scripts and the
// inspector know them by these names) and the countdown display.
class EnergyRefill : public zv::Component {
 public:
  zv::Ref<zv::GameObject> energybars;  // the bar row: children 0-9, an enabled image is a full bar
  float gametimer = 0.0f;              // seconds left until the refill
  zv::Ref<zv::Text> gametimertxt;      // shows the time left
  float seconds = 0.0f;
  int minutes = 0;
  int hours = 0;
  int energyrefillcnt = 0;  // copy of the used-energy count, at start and after a refill
  bool once = false;        // a refill happened this visit; no second one follows
  bool oncecheck = false;   // the countdown was set up from the stamp

 protected:
  // Seconds since the stamp, or 0 with no clock in the scene.
  static float checkDate();
  static void saveDate();
  void writeCountdown();
  // Image of bar i of the row, or null.
  zv::Image* bar(int i) const;
};

class EnergyTag : public EnergyRefill {
  ZV_COMPONENT(EnergyTag)
 public:
  static constexpr float kRefillSeconds = 30.0f;
  static zv::Ref<EnergyTag> instance;

  EnergyTag() { gametimer = 5.0f; }
  void start() override;
  void fixedUpdate() override;
  void timer();  // countdown back to 30 s (for a button)

 private:
  bool fullRefillDue() const;
};

class EnergyTag1 : public EnergyRefill {
  ZV_COMPONENT(EnergyTag1)
 public:
  static constexpr float kFullRefillSeconds = 18000.0f;
  static zv::Ref<EnergyTag1> instance;

  // The local notification asked for while the last bar is hidden.
  static zv::LocalNotification fullNotification();

  void start() override;
  void fixedUpdate() override;
  void timer();  // countdown back to five hours (for a button)
};
