// The player's rig "Player" (look controller, both control sets and the
// selector, the rifle holder with three rifles drawn by their own camera),
// its bullet, case, flash and impact templates, and the touch controls on
// the mission screen: aim pad, fire and zoom buttons, zoom slider and
// stepper, breath button, crosshair and scope overlay, and the left-handed
// layout (a HandedLayout on the controls' canvas) that mirrors them.
#pragma once

#include <vector>

#include "platform/math/math.hpp"
#include "platform/object/prefab.hpp"

namespace zv {
class Button;
class GameObject;
class World;
}  // namespace zv

struct RigSettings {
  zv::Vec3 position{0.0f};
  float yaw = 0.0f;               // degrees about y
  float eyeHeight = 1.6f;         // the head above the rig's origin
  zv::GameObject* canvas = nullptr;  // where the controls go; null: a canvas of their own
  zv::Button* fireButton = nullptr;  // a fire button the screen already has; null: one is made
  bool controls = true;           // build the on-screen controls
};

// Templates, each made once per run.
zv::PrefabRef bulletPrefab(int rifle);  // 0..2
zv::PrefabRef shellPrefab();
zv::PrefabRef muzzleFlashPrefab();
zv::PrefabRef impactPrefab();     // dust off walls and ground
zv::PrefabRef bloodPuffPrefab();  // a hit on a person

zv::GameObject& buildPlayerRig(zv::World& world, const RigSettings& settings = {});

// What a shot shows, on "ShotFeedback": the bullets' trails, the hits' sounds
// and markers, the "TARGET DOWN" banner (none while one of `covers` is up)
// and, with `killCamera`, the replay of the winning shot on `actionCamera`.
zv::GameObject& buildShotFeedback(zv::World& world, zv::GameObject* actionCamera,
                                  const std::vector<zv::GameObject*>& covers, bool killCamera);
