// The layers the game's objects sit on (GameObject::layer(), 0-31), each
// named once, and the masks cameras and rays are given, built from them.
#pragma once

#include <cstdint>

#include "platform/physics/physics_types.hpp"

namespace layer {

inline constexpr int Default = 0;
// Seen by no ray that keeps the default mask: the bullet and its streak, so
// a shot's own rays never meet it.
inline constexpr int IgnoreRays = 2;
static_assert(IgnoreRays == zv::layers::kIgnoreRaycast, "the engine's default masks leave out this layer");
// The held rifle, its flash and its cases: drawn by the rifle's own camera
// only, over the world.
inline constexpr int Rifle = 8;
// The mini-map's markers: drawn by the mini-map camera only.
inline constexpr int MiniMap = 9;
// The gun shop's rifles, each on a layer of its own so that only its studio
// camera draws it: the still pictures of rifles 1 to 3, and the turning model.
inline constexpr int ShopPicture1 = 20;
inline constexpr int ShopPicture2 = 21;
inline constexpr int ShopPicture3 = 22;
inline constexpr int ShopModel = 23;
// Layers the bullet's rays pass through besides IgnoreRays, kept free for
// scenery a shot must not stop at (nothing of ours sits on them yet).
inline constexpr int ShotThrough1 = 4;
inline constexpr int ShotThrough2 = 26;
inline constexpr int ShotThrough3 = 27;
inline constexpr int ShotThrough4 = 29;

// One layer's bit in a mask (camera culling masks, query masks).
constexpr uint32_t bit(int l) { return 1u << l; }
// Every layer but `l`.
constexpr uint32_t allBut(int l) { return ~bit(l); }

// What the bullet's hit rays see (a query mask).
inline constexpr int BulletRays = static_cast<int>(
    ~(bit(IgnoreRays) | bit(ShotThrough1) | bit(ShotThrough2) | bit(ShotThrough3) | bit(ShotThrough4)));

}  // namespace layer
