// The game's UI layers: laid out on the 1280 x 720 reference and scaled so the
// whole reference fits on every landscape screen (1280 x 720, a 2340 x 1080
// phone, a 1920 x 1200 monitor), with the spare room at the edges, so no two
// boxes laid out apart at the reference ever meet on another aspect.
#pragma once

#include <string>

namespace zv {
class GameObject;
class World;
}  // namespace zv

zv::GameObject& screenLayer(zv::World& world, const std::string& name, int sortingOrder);

// The camera of a scene that is only UI layers: it draws no world, just the
// dark ground behind the layers.
zv::GameObject& screenCamera(zv::World& world, const std::string& name);
