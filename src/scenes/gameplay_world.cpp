#include "scenes/gameplay_world.hpp"

#include <string>

#include "core/game_keys.hpp"
#include "platform/object/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/mesh_renderer.hpp"

void buildWorld(zv::World& world) {
  zv::GameObject& sun = world.create("Sun");
  sun.transform().setRotation(zv::fromEuler(50.0f, -30.0f, 0.0f));
  sun.addComponent<zv::Light>();

  zv::GameObject& ground = world.create("Ground");
  ground.setTag(std::string(tags::scene));
  ground.transform().setLocalScale({80.0f, 1.0f, 80.0f});
  ground.addComponent<zv::MeshRenderer>(zv::meshes::plane(), zv::Vec3(0.42f, 0.44f, 0.46f));
}


zv::GameObject& addViewCamera(zv::GameObject& rig) {
  zv::GameObject& eye = rig.world().create("Main Camera", &rig);
  eye.setTag(std::string(tags::MainCamera));
  eye.addComponent<zv::Camera>();
  return eye;
}
