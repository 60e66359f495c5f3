// Raises a flag when its object is created; kept for the authored scenes.
#pragma once

#include "platform/object/component.hpp"

class StartTimer : public zv::Component {
  ZV_COMPONENT(StartTimer)
 public:
  static bool starttime;
  void awake() override;
};
