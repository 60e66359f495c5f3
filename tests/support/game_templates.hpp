// The game's own templates for tests and benchmarks: the player's bullet as
// the rig's rifles fire it, so that what a test shoots is what the player
// shoots, and a test breaks when the real bullet changes.
#pragma once

#include "platform/math/math.hpp"
#include "platform/object/game_object.hpp"
#include "platform/object/world.hpp"
#include "rifle/as_bullet.hpp"
#include "rifle/hit_markers.hpp"
#include "scenes/player_rig.hpp"

namespace zvtest {

// A bullet of rifle `rifle` (0..2) at `at`, heading along `forward`; it flies
// from the next frame. Open a build scope around the call to set its fields
// before it wakes.
inline AS_Bullet& liveBullet(zv::World& w, zv::Vec3 at = zv::Vec3(0.0f), zv::Vec3 forward = {0, 0, 1},
                             int rifle = 0) {
  zv::World::BuildScope scope(w);
  zv::GameObject* g = w.instantiate(bulletPrefab(rifle), at, zv::kIdentity);
  g->transform().setForward(forward);
  return *g->getComponent<AS_Bullet>();
}

// The same bullet with its rifle behaviour switched off: its tag, layer,
// collider and body stay, it never flies. For the tests that hand a hit or a
// contact to it themselves, and for the cost of the body alone.
inline AS_Bullet& heldBullet(zv::World& w, zv::Vec3 at = zv::Vec3(0.0f), zv::Vec3 forward = {0, 0, 1},
                             int rifle = 0) {
  zv::World::BuildScope scope(w);
  AS_Bullet& b = liveBullet(w, at, forward, rifle);
  b.setEnabled(false);
  if (auto* marker = b.getComponent<Bullet>()) marker->setEnabled(false);
  return b;
}

}  // namespace zvtest
