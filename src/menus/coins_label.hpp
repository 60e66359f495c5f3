// A label that always shows the stored coins (the main menu's coin box), so
// a video's payout shows at once.
#pragma once

#include "platform/object/component.hpp"

class CoinsLabel : public zv::Component {
  ZV_COMPONENT(CoinsLabel)
 public:
  void update() override;
};
