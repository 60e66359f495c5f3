/*
 * Holds the fixed table of the game's rifles, with their handling figures and their looks, and
 * hands them out by index. A rifle taken from the table can build its own model, passing its name
 * and look on to the rig builder.
 */
#include "assets/rifles.hpp"

#include <algorithm>

namespace zv {

// The plain rifle, a heavier long-range one with a deeper scope, and a quick
// light one that throws its shots a little wider.
const std::array<Rifle, kRifleCount>& rifles() {
  // The position in the table is the rifle's index, so reordering entries changes which rifle an
  // index means. Look fields left out keep the defaults of RifleLook: Hunter gets the 0.014 barrel
  // radius and no bipod. More entries than kRifleCount would not compile, while fewer would leave
  // blank rifles at the end.
  static const std::array<Rifle, kRifleCount> table = {{
      {
          .name = "Hunter",
          .zoomFov = {20.0f, 12.0f, 8.0f, 5.0f, 3.5f, 2.5f},
          .fireRate = 0.2f,
          .kick = 10.0f,
          .cooldown = 0.8f,
          .spread = 0,
          .damage = 100,
          .muzzleVelocity = 790.0f,
          .look = {.bodyColor = {0.16f, 0.17f, 0.18f},
                   .stockColor = {0.42f, 0.26f, 0.13f},
                   .barrelLength = 0.6f,
                   .scopeLength = 0.3f},
      },
      {
          .name = "Marksman",
          .zoomFov = {16.0f, 9.0f, 5.0f, 3.0f, 2.0f, 1.2f},
          .fireRate = 0.35f,
          .kick = 14.0f,
          .cooldown = 1.0f,
          .spread = 0,
          .damage = 150,
          .muzzleVelocity = 900.0f,
          .look = {.bodyColor = {0.25f, 0.28f, 0.2f},
                   .stockColor = {0.3f, 0.34f, 0.22f},
                   .barrelLength = 0.72f,
                   .scopeLength = 0.36f,
                   .bipod = true,
                   .thumbholeStock = true},
      },
      {
          .name = "Longshot",
          .zoomFov = {24.0f, 15.0f, 10.0f, 6.0f},
          .fireRate = 0.1f,
          .kick = 7.0f,
          .cooldown = 0.5f,
          .spread = 2,
          .damage = 80,
          .muzzleVelocity = 700.0f,
          .look = {.bodyColor = {0.14f, 0.14f, 0.15f},
                   .stockColor = {0.1f, 0.1f, 0.11f},
                   .metalColor = {0.05f, 0.05f, 0.06f},
                   .barrelLength = 0.86f,
                   .barrelRadius = 0.016f,
                   .scopeLength = 0.42f,
                   .scopeRadius = 0.034f,
                   .stockLength = 0.36f,
                   .bipod = true},
      },
  }};
  return table;
}

// Clamping comes before the cast because a negative index would turn into a huge size_t. So -1
// gives the first rifle, and an index past the end gives the last.
const Rifle& rifle(int index) { return rifles()[static_cast<size_t>(std::clamp(index, 0, kRifleCount - 1))]; }

GameObject& Rifle::buildModel(World& world, GameObject* parent) const {
  return buildRifleRig(world, name, look, parent);
}

}  // namespace zv
