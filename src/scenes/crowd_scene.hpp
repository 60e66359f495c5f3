// "crowd": a square with a fountain where a texting target walks his route
// among bystanders, four people in the briefings' looks stand by, a walker
// loops the pavement and three cars circle the square. A click (or the
// director's ShootAt / ShootPerson) fires a bullet from the camera.
#pragma once

namespace zv {
class World;
}

struct CrowdSceneSettings {
  int bystanders = 20;
  // Colliders on every body part (the rifle's targets); off in crowds that
  // only measure walking.
  bool partColliders = true;
  bool cars = true;
  bool lineup = true;  // the four people in the briefings' looks
  unsigned seed = 11;  // the bystanders' looks and routes
};

void buildCrowdScene(zv::World& world, const CrowdSceneSettings& settings = {});
