// The gun shop: buys and equips one of the rifles.
#pragma once

#include "platform/object/component.hpp"

class GunsSelection : public zv::Component {
  ZV_COMPONENT(GunsSelection)
 public:
  static int gunscnt;   // rifle page shown
  static int equipcnt;  // rifle equipped, stored as "GunSelected"
};
