// The 3D set of the gameplay scene that the mission core needs: the sun and
// the rig's view camera. The city itself, ground and all, comes as the
// level set-up's template.
#pragma once

namespace zv {
class GameObject;
class World;
}  // namespace zv

void buildWorld(zv::World& world);
// The view camera under the player's rig; returns its object.
zv::GameObject& addViewCamera(zv::GameObject& rig);
