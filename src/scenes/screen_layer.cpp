#include "scenes/screen_layer.hpp"

#include "platform/object/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/ui_factory.hpp"

zv::GameObject& screenLayer(zv::World& world, const std::string& name, int sortingOrder) {
  zv::GameObject& layer = zv::ui::canvas(world, name, sortingOrder);
  zv::Canvas& c = *layer.getComponent<zv::Canvas>();
  c.scaleMode = zv::CanvasScale::Expand;
  // A 2340 x 1080 phone at 420 dpi shows this layer at 1.5 pixels a unit:
  // 84 units are 126 px, the 48 dp a fingertip hits reliably.
  c.minTouchSize = 84.0f;
  return layer;
}

zv::GameObject& screenCamera(zv::World& world, const std::string& name) {
  zv::GameObject& g = world.create(name);
  zv::Camera& cam = g.addComponent<zv::Camera>();
  cam.clearFlags = zv::CameraClear::SolidColor;
  cam.backgroundColor = {0.05f, 0.07f, 0.09f};
  cam.cullingMask = 0;
  return g;
}
