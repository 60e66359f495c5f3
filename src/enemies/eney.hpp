// The rooftop gunmen.
#pragma once

#include "platform/object/component.hpp"

class eney : public zv::Component {
  ZV_COMPONENT(eney)
 public:
  // Gunmen shot in this mission (plus one for the first bullet into the
  // crowd's alarm volume); missions 3, 6 and 10 are won on it.
  static int shot;
};
