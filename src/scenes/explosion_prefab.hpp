// The blast template: a fireball with sparks and a rising column of smoke,
// debris thrown out of it and, unless the caller plays its own, the blast's
// sound. Whoever spawns it removes it (the blast rules do so 3 s later).
#pragma once

#include "platform/object/prefab.hpp"

zv::PrefabRef explosionPrefab(bool withSound = true);
