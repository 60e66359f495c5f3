/*
 * Each frame turns the stored move and jump inputs into one controller step, then keeps the
 * resulting horizontal speed for others to read. Without a controller, or with no time passing,
 * nothing moves and the speed reads zero.
 */
#include "rifle/character_motor.hpp"

#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/physics/character_controller.hpp"

ZV_REGISTER(CharacterMotor) {
  b.field("walkSpeed", &CharacterMotor::walkSpeed);
  b.field("jumpSpeed", &CharacterMotor::jumpSpeed);
  b.field("boostMults", &CharacterMotor::boostMults);
  b.field("inputJump", &CharacterMotor::inputJump);
  b.field("inputMoveDirection", &CharacterMotor::inputMoveDirection);
}

void CharacterMotor::update() {
  zv::CharacterController* cc = getComponent(controller_);
  const float dt = zv::gameTime().deltaTime();
  if (!cc || dt <= 0.0f) {
    speed_ = 0.0f;
    return;
  }
  zv::Vec3 move = inputMoveDirection * walkSpeed * boostMults;
  if (cc->isGrounded()) {
    // On the ground a constant small downward speed replaces whatever fall had built up, so
    // stepping off a ledge starts slowly.
    fall_ = inputJump ? jumpSpeed : -1.0f;
  } else {
    fall_ -= 9.81f * dt;
  }
  // Set after the walking speed is scaled, so a sprint boost never changes the jump or the fall.
  move.y = fall_;
  cc->move(move * dt);
  const zv::Vec3 v = cc->velocity();
  speed_ = zv::length(zv::Vec3(v.x, 0.0f, v.z));
}
