#include "scenes/gameplay_world.hpp"

#include <string>

#include "core/game_keys.hpp"
#include "platform/object/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"

void buildWorld(zv::World& world) {
  zv::GameObject& sun = world.create("Sun");
  sun.transform().setRotation(zv::fromEuler(50.0f, -30.0f, 0.0f));
  sun.addComponent<zv::Light>();

  // No ground of its own: the city brings its streets and yards at height 0,
  // and a second floor there would flicker through them in stripes.
}


zv::GameObject& addViewCamera(zv::GameObject& rig) {
  zv::GameObject& eye = rig.world().create("Main Camera", &rig);
  eye.setTag(std::string(tags::MainCamera));
  eye.addComponent<zv::Camera>();
  return eye;
}
