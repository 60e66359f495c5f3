// The city's low-poly cars in their seven paints, driving a path and blowing
// up when shot, for the mission builders.
#pragma once

#include <string>
#include <vector>

#include "actors/car_hit_counter.hpp"
#include "core/game_keys.hpp"
#include "platform/math/math.hpp"
#include "platform/object/game_object.hpp"
#include "platform/object/prefab.hpp"
#include "platform/object/ref.hpp"

namespace zv {
class World;
}

struct CarSettings {
  CarColour colour = CarColour::Grey;
  std::string tag = std::string(tags::Untagged);  // "other" makes a hit an innocent hit
  zv::Vec3 position{0.0f};
  float yaw = 0.0f;               // degrees
  std::vector<zv::Ref<zv::GameObject>> path;  // empty: the car stands
  float speed = 0.15f;            // world units per frame
  zv::PrefabRef explosion;        // empty: the car vanishes without a fireball
};

// The paint of a colour (grey for None).
zv::Vec3 carPaint(CarColour colour);
const char* carColourName(CarColour colour);  // "black" ... "grey"; "none"

// A car 4.2 long facing +z: mesh, kinematic body, trigger box, path driver
// and hit counter. Call inside or outside a World::BuildScope.
zv::GameObject& buildCar(zv::World& world, const CarSettings& settings);

// The object named "CarExplosionSound" every car's hit plays.
zv::GameObject& buildCarExplosionSound(zv::World& world);

// Turns a car to face the way it last moved; the path driver only moves it.
class CarHeading : public zv::Component {
  ZV_COMPONENT(CarHeading)
 public:
  void start() override;
  void update() override;

 private:
  zv::Vec3 last_{0.0f};
};
