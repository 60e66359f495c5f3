// Our three rifles, one row each: what the player's rig gives the rifle
// behaviour and its bullet (zoom levels, pace, kick, spread, damage), the
// name the gun shop shows, and the look its model is built from.
//
//   const zv::Rifle& r = zv::rifle(GunIndex);
//   GameObject& model = r.buildModel(world, &rifleCamera);  // rifle_model.hpp's rig
//   gun.ZoomFOVLists = r.zoomFov;
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "assets/rifle_model.hpp"

namespace zv {

class GameObject;
class World;

struct Rifle {
  std::string_view name;       // shown to the player; also the model's root
  std::vector<float> zoomFov;  // degrees of view per zoom level, widest first
  float fireRate = 0.2f;       // seconds from one shot to the next, at least
  float kick = 10.0f;          // how hard a shot throws the view up (look controller stun)
  float cooldown = 0.8f;       // seconds after a shot before the bolt is worked
  int spread = 0;              // thousandths of the view direction a shot may stray
  int damage = 100;            // taken from what a bullet hits
  float muzzleVelocity = 790.0f;  // world units per second
  RifleLook look;

  // The rifle's model with its clips (see rifle_model.hpp).
  GameObject& buildModel(World& world, GameObject* parent = nullptr) const;
};

inline constexpr int kRifleCount = 3;

// Every rifle, in the shop's order.
const std::array<Rifle, kRifleCount>& rifles();
// The rifle at `index` 0..2; others clamp to the nearest.
const Rifle& rifle(int index);

}  // namespace zv
