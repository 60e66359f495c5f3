// The developer's clock overlay: F4 shows and hides the panel that carries
// the minimise counter's labels and the clock panel. The counter itself keeps
// counting while the panel is hidden; the overlay lives for the whole run.
#pragma once

#include "platform/object/component.hpp"

class ClockOverlay : public zv::Component {
  ZV_COMPONENT(ClockOverlay)
 public:
  zv::Ref<zv::GameObject> panel;  // shown while the overlay is open
  bool open = false;

  void update() override;
  void Toggle();
};
