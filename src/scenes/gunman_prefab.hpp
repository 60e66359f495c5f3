// The armed men of the gunmen's missions: a rooftop gunman (a humanoid with
// a rifle on the clip player, the calm and the attacking shooter on it, hit
// components on every part and a damage receiver with its ragdoll) and a
// bodyguard who wanders on foot, plus their muzzle spark, tracer and the
// shared gunfire sound.
#pragma once

#include <string>

#include "platform/math/math.hpp"
#include "platform/object/prefab.hpp"

namespace zv {
class GameObject;
class World;
}  // namespace zv

struct GunmanSettings {
  std::string name = "Gunman";
  zv::Vec3 firstCover{0.0f};   // feet at the first cover point
  zv::Vec3 secondCover{0.0f};
  float hideDistance = 0.6f;
  zv::GameObject* player = nullptr;  // the rig he turns to face
  zv::Vec3 shirt{0.22f, 0.24f, 0.2f};
};

// A gunman tagged "Enemy", standing at his first cover point, calm until the
// enemy archive switches him to attack mode.
zv::GameObject& buildGunman(zv::World& world, const GunmanSettings& settings, zv::GameObject* parent = nullptr);

struct BodyguardSettings {
  std::string name = "Bodyguard";
  zv::Vec3 position{0.0f};
  zv::Vec3 post{0.0f};   // the spot he wanders round
  int range = 8;         // how far from it, units
};

// A bodyguard in a dark suit on a character mover who wanders round his
// post; a hit counts him among the gunmen shot.
zv::GameObject& buildBodyguard(zv::World& world, const BodyguardSettings& settings, zv::GameObject* parent = nullptr);

// Hit points of an armed man: any rifle's body hit kills him at once, so
// each of them counts exactly once among the gunmen shot.
inline constexpr int kArmedManHp = 60;

zv::PrefabRef gunmanSparkPrefab();
zv::PrefabRef gunmanTracerPrefab();

// The gunfire every attacking gunman starts: one object tagged "shootclip".
zv::GameObject& buildGunfireSound(zv::World& world);
