// The active rifle: bolt-action cycle, scope, cartridges of the mission.
#pragma once

#include "platform/object/component.hpp"

class Gun : public zv::Component {
  ZV_COMPONENT(Gun)
 public:
  static zv::Ref<Gun> instance;  // the rifle that started last
};
