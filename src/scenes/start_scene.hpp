// The start scene (build index 0): the title with its loading bar, the run's
// ad manager, and the splash that moves on to the menu by itself.
#pragma once

namespace zv {
class World;
}

void buildStartScene(zv::World& world);
