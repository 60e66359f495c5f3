// The 3D set of the gameplay scene that the mission core needs: sun,
// ground and the rig's view camera. The city itself comes as the level
// set-up's template.
#pragma once

namespace zv {
class GameObject;
class World;
}  // namespace zv

void buildWorld(zv::World& world);
// The view camera under the player's rig; returns its object.
zv::GameObject& addViewCamera(zv::GameObject& rig);
