#include "rifle/steady_view.hpp"

#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/object/world.hpp"
#include "platform/render/camera.hpp"

void SteadyView::hold(zv::Camera& cam, float degrees) {
  cam_ = &cam;
  degrees_ = degrees;
}

void SteadyView::earlyUpdate() {
  if (!turned_) return;
  turned_ = false;
  if (zv::Camera* cam = cam_.get()) cam->transform().setLocalRotation(saved_);
}

void SteadyView::lateUpdate(float) {
  zv::Camera* cam = cam_.get();
  const float d = degrees_;
  degrees_ = 0.0f;
  if (!cam || turned_ || world_.engine().headless() || std::abs(d) < 1e-4f) return;
  zv::Transform& t = cam->transform();
  saved_ = t.localRotation();
  turned_ = true;
  // The kick lifts the head about its left axis; the same axis brings the
  // picture back down.
  t.setLocalRotation(zv::angleAxis(-d, zv::vec3::left) * saved_);
}
