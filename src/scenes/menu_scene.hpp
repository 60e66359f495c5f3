// The menu scene (build index 1): the main menu with its panels, the level
// selection and the gun shop.
#pragma once

namespace zv {
class World;
}

void buildMenuScene(zv::World& world);
