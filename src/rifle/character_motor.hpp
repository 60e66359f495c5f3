// The rig's walking and jumping. The look controller only hands it a move
// input, a jump input and a boost multiplier, and reads its speed; a sniper
// mostly stands still, so without a CharacterController on its object it
// does not move at all.
#pragma once

#include "platform/object/component.hpp"
#include "platform/object/ref.hpp"

namespace zv {
class CharacterController;
}

class CharacterMotor : public zv::Component {
  ZV_COMPONENT(CharacterMotor)
 public:
  float walkSpeed = 4.0f;     // world units per second at a full move input
  float jumpSpeed = 5.0f;     // world units per second upwards when a jump starts
  float boostMults = 1.0f;    // multiplies the walking speed (sprint)
  bool inputJump = false;
  zv::Vec3 inputMoveDirection{0.0f};  // world space, length 0..1

  // World units per second the rig moved in its last step.
  float speed() const { return speed_; }

  void update() override;

 private:
  zv::Ref<zv::CharacterController> controller_;  // looked up again only once it went
  float speed_ = 0.0f;
  float fall_ = 0.0f;
};
