// The procedural sniper rifle model and its clips; each rifle of the game
// (rifles.hpp) is built from its own look. The rig's root is the
// object a rifle behaviour moves (bob, sway); its clips move the parts below
// it, so the two never fight:
//
//   <root>          Animation with Idle, Shoot, Bolt, Reload
//     Model         recoil pivot (Shoot, Reload tilt)
//       Stock  Barrel  Scope  BoltHandle  Magazine
//       Muzzle      empty point at the barrel's end (flash)
//       ShellSpawn  empty point beside the bolt (cases)
//
// The rifle points along +z; the root sits at the grip.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/anim_clip.hpp"
#include "platform/math/math.hpp"

namespace zv {

class World;
class GameObject;

struct RifleLook {
  Vec3 bodyColor{0.18f, 0.19f, 0.17f};
  Vec3 stockColor{0.38f, 0.24f, 0.12f};
  Vec3 metalColor{0.08f, 0.08f, 0.09f};
  float barrelLength = 0.7f;  // world units, from the receiver forward
  float barrelRadius = 0.014f;
  float scopeLength = 0.34f;
  float scopeRadius = 0.028f;
  float stockLength = 0.32f;
  bool boxMagazine = true;    // a magazine below the receiver; else an internal one
  bool bipod = false;
  bool thumbholeStock = false;
};

// A rifle of that look at the origin (or under `parent`); `name` names the
// root and the meshes.
GameObject& buildRifleRig(World& world, std::string_view name, const RifleLook& look, GameObject* parent = nullptr);

// Idle (loop, 2 s), Shoot (recoil, 0.35 s), Bolt (handle up, back, forward,
// down, 1 s), Reload (magazine out and in, 2 s).
const std::vector<AnimClipRef>& rifleClips();
AnimClipRef rifleClip(std::string_view name);
const std::vector<std::string>& rifleRigPartNames();

}  // namespace zv
