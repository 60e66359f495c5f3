// A patrol point or an escape point. Only its object's position matters;
// the radius is what a debug view draws around it.
#pragma once

#include "platform/object/component.hpp"

class WayPoints : public zv::Component {
  ZV_COMPONENT(WayPoints)
 public:
  float debugdrawradius = 1.0f;  // world units
};
