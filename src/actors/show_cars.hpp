// The car showcase: one car at a time on the stand, the next every 10 s,
// under a camera rig that turns 20 degrees per second.
#pragma once

#include <vector>

#include "platform/object/component.hpp"

class ShowCars : public zv::Component {
  ZV_COMPONENT(ShowCars)
 public:
  static constexpr float kShowSeconds = 10.0f;
  static constexpr float kTurnDegreesPerSecond = 20.0f;

  std::vector<zv::Ref<zv::GameObject>> myCars;
  int mySelectedCar = 0;
  float myTimer = 5.0f;  // game time at which the next car is due
  zv::Ref<zv::GameObject> myCamera;

  void HideCars();
  void start() override;
  void update() override;

 private:
  void show(int index, bool shown);
};
