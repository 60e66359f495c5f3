// The scenes the game adds to the engine's scene list: the three it ships by
// build index (Start, Menu, Gameplay) and the test and demo scenes by name.
// installGame adds them all.
#pragma once

namespace zv {
class SceneRegistry;
}

void addGameScenes(zv::SceneRegistry& scenes);
void addCityScenes(zv::SceneRegistry& scenes);
void addCrowdScene(zv::SceneRegistry& scenes);
void addPhysicsDemoScene(zv::SceneRegistry& scenes);
void addRangeScene(zv::SceneRegistry& scenes);
void addShowcaseScenes(zv::SceneRegistry& scenes);
