// The gameplay scene (build index 2): all ten missions in one city; the
// mission number chooses which group runs.
#pragma once

namespace zv {
class World;
}

void buildGameplayScene(zv::World& world);
