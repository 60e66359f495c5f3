// Shows the refill countdowns next to an energy row only while they mean
// something: the one-bar countdown while the row is not full and this visit's
// bar has not come back yet, the five-hour countdown while the last bar is
// hidden.
#pragma once

#include "platform/object/component.hpp"

class EnergyTag;
class EnergyTag1;

class EnergyCountdownView : public zv::Component {
  ZV_COMPONENT(EnergyCountdownView)
 public:
  zv::Ref<EnergyTag> single;
  zv::Ref<EnergyTag1> full;
  zv::Ref<zv::GameObject> singlecountdown;  // what shows the one-bar countdown
  zv::Ref<zv::GameObject> fullcountdown;    // what shows the five-hour countdown

  void update() override;
};
