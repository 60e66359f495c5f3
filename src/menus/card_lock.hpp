// The lock icon of one mission card: hidden for good once the card's button
// can be pressed.
#pragma once

#include "platform/object/component.hpp"

class LockUnlock : public zv::Component {
  ZV_COMPONENT(LockUnlock)
 public:
  void start() override { unlockIfPressable(); }
  void fixedUpdate() override { unlockIfPressable(); }

 private:
  void unlockIfPressable();
};
