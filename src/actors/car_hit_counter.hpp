// A car that blows up when a bullet touches it, and is counted on the
// mission's car-hit score and its colour's counter.
#pragma once

#include "platform/object/component.hpp"
#include "platform/object/prefab.hpp"

namespace zv {
class AudioSource;
}

// The seven paints of the city's cars, in the order the result screens list
// their counters.
enum class CarColour { None = -1, Black = 0, Red, Yellow, Blue, White, Brown, Grey };

class Carhhitcounter : public zv::Component {
  ZV_COMPONENT(Carhhitcounter)
 public:
  zv::PrefabRef explosion;
  zv::Ref<zv::AudioSource> carexplosnsnd;  // found at start on "CarExplosionSound"
  CarColour colour = CarColour::None;      // which counter a hit raises

  void start() override;
  void onTriggerEnter(zv::Collider& other) override;

  // Raises the car-hit score and the colour's counter of the running mission.
  static void countHit(CarColour colour);

 private:
  bool blown_ = false;
};
