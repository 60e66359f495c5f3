// The picture's steadier kick. The look controller's kick (`stunY`) is part
// of the aim and dies away over a second; through a scope that throws the
// target out of the picture until long after the bullet has landed. For the
// drawn frame only, the view camera is turned back by the part of the kick a
// quicker recovery would have taken away, and put back as the next frame
// begins, before input, physics or any component reads it. Headless runs
// draw nothing, so there it never turns anything.
#pragma once

#include "platform/math/math.hpp"
#include "platform/object/ref.hpp"
#include "platform/object/scene_system.hpp"

namespace zv {
class Camera;
class World;
}  // namespace zv

class SteadyView : public zv::SceneSystem {
 public:
  explicit SteadyView(zv::World& world) : world_(world) {}

  // This frame's picture of `cam` is turned down by `degrees` of pitch.
  void hold(zv::Camera& cam, float degrees);
  float heldDegrees() const { return degrees_; }

  void earlyUpdate() override;             // puts the camera back
  void lateUpdate(float dt) override;      // turns it for the drawing
  int order() const override { return -100; }  // back in place before the UI reads a touch

 private:
  zv::World& world_;
  zv::Ref<zv::Camera> cam_;
  float degrees_ = 0.0f;
  bool turned_ = false;
  zv::Quat saved_ = zv::kIdentity;
};
