// RealTimeCounter, a developer's clock panel drawn with the immediate-mode
// GUI: a five-minute countdown measured from the energy refills' stamp, and a
// "Save Time" button that writes a new stamp (and so restarts the one-bar
// refill's wait).
#pragma once

#include "platform/object/component.hpp"
#include "platform/ui/ui_types.hpp"

class RealTimeCounter : public zv::Component {
  ZV_COMPONENT(RealTimeCounter)
 public:
  static constexpr float kSpanSeconds = 300.0f;
  // Screen pixels from the top-left corner.
  static constexpr zv::Rect kSaveButton{10.0f, 10.0f, 300.0f, 150.0f};
  static constexpr zv::Rect kCheckButton{10.0f, 150.0f, 300.0f, 150.0f};

  static zv::Ref<RealTimeCounter> instance;
  float timer = 0.0f;  // seconds left of the five minutes

  void start() override;
  void update() override;
  void onGui() override;
  void ResetClock();
};
