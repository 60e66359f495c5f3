// Turns an object towards the point under the finger and draws a line from
// it to whatever it points at.
#pragma once

#include "platform/math/math.hpp"
#include "platform/object/component.hpp"
#include "platform/object/ref.hpp"
#include "platform/physics/physics_types.hpp"

namespace zv {
class LineRenderer;
}

class gun_rotator : public zv::Component {
  ZV_COMPONENT(gun_rotator)
 public:
  float smoothspeed = 0.125f;
  zv::Ref<zv::LineRenderer> inputRay;

  void update() override;
  void RotateBall();
  void DrawRay();

 private:
  zv::RaycastHit hit;
  zv::Vec3 clickpoint{0.0f};
};
