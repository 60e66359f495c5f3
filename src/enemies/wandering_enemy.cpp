/*
 * Steers an enemy from two loops that share targetPosition, moveDirection and isalerted. update()
 * picks the destination, turns and moves the character controller; fixedUpdate() blends the same
 * heading and, when alerted with the player beyond attckdist, also shifts Myself straight towards
 * him. Only update() applies moveDirection, so what the physics step blends in shows with the next
 * frame's move. start() has to run first: it looks up the player, the mover and the stored count
 * that decides the alert.
 */
#include "enemies/wandering_enemy.hpp"

#include "core/game_keys.hpp"
#include "platform/anim/animation.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/physics.hpp"

namespace {

// Any height difference stays in the result; headings come out level because update() first copies
// its own height into targetPosition. Points within 1e-6 of each other give a zero vector instead
// of a division by almost nothing.
zv::Vec3 flatDirection(const zv::Vec3& from, const zv::Vec3& to) {
  const zv::Vec3 d = to - from;
  return zv::length(d) > 1e-6f ? zv::normalized(d) : zv::Vec3(0.0f);
}

}  // namespace

void Enemy::start() {
  // Read once, so a later change of the stored count does not alert an enemy that has already
  // started.
  shots = keys::EnemiesShot.get();
  player = world().find(names::Player);
  isalerted = false;
  if (!Myself) Myself = &gameObject();
  characterController = getComponent<zv::CharacterController>();
  if (zv::GameObject* me = Myself.get())
    if (auto* clips = me->getComponent<zv::Animation>()) clips->playQueued(IdlePose);
}

void Enemy::say(const char* line) {
  // The state lines go to the log when the state changes, not once a frame:
  // two guards would otherwise write a hundred lines a second.
  if (said_ == line) return;
  said_ = line;
  zv::log().info(line);
}

void Enemy::crossFade(const std::string& clip) {
  if (zv::GameObject* me = Myself.get())
    if (auto* clips = me->getComponent<zv::Animation>()) clips->crossFade(clip, 0.3f);
}

bool Enemy::GroundChecking() {
  zv::Collider* c = getComponent<zv::Collider>();
  if (!c) return false;
  if (zv::CharacterController* mover = characterController.get(); mover && mover->isGrounded()) return true;
  if (zv::Physics::raycast(c->bounds().center, -zv::vec3::up, DistanceToGround + kGroundMargin)) {
    zv::log().info("test");
    return true;
  }
  return false;
}

void Enemy::update() {
  zv::Random& random = zv::random();
  const float dt = zv::gameTime().deltaTime();
  if (timethink <= 0) {
    const int a = random.range(-wanderRange, wanderRange);
    const int b = random.range(-wanderRange, wanderRange);
    targetPosition = destinationFor(wanderCentre, a, b);
    timethink = random.range(100, 500);
    state = random.range(0, 2);
  } else {
    --timethink;
  }
  isGrounded = GroundChecking();

  zv::Transform& t = transform();
  const zv::Vec3 here = t.position();
  targetPosition.y = here.y;
  const zv::Vec3 towards = flatDirection(here, targetPosition);
  // A zero heading gives no direction to look along, so the enemy keeps its facing when it stands
  // on the spot.
  if (zv::length(towards) > 0.0f) t.setRotation(zv::slerp(t.rotation(), zv::lookRotation(towards), dt * kTurnRate));

  if (shots <= 0) {
    say("!alerted");
    crossFade(RunPose);
    // With a 0.02 s frame and Slip 10 the factor is 0.2, a fifth of the way to the new heading;
    // the clamp keeps frames longer than 0.1 s from overshooting.
    moveDirection = zv::lerp(moveDirection, towards, zv::clamp(dt * Slip, 0.0f, 1.0f));
  } else {
    isalerted = true;
  }

  // The blends pull y towards the heading's, so the fall speed is written back before each move.
  // The gain added below counts from the next frame.
  moveDirection.y = fallvelocity;
  if (zv::CharacterController* mover = characterController.get()) mover->move(moveDirection * Speed * dt);
  if (!isGrounded) fallvelocity += GravityMult * kGravity * dt;
}

void Enemy::fixedUpdate() {
  const float dt = zv::gameTime().fixedDeltaTime();
  zv::GameObject* p = player.get();
  const zv::Vec3 here = transform().position();
  const zv::Vec3 towards = flatDirection(here, targetPosition);
  // Within attckdist the other branch runs and the enemy goes back to its run pose, though
  // isalerted stays true.
  if (isalerted && p && zv::distance(here, p->transform().position()) > attckdist) {
    say("alerted");
    if (zv::GameObject* me = Myself.get())
      me->transform().setPosition(zv::moveTowards(here, p->transform().position(), kCloseInSpeed * dt));
    crossFade(Shoot);
    moveDirection = zv::lerp(moveDirection, towards, zv::clamp(dt * Slip, 0.0f, 1.0f));
    transform().lookAt(p->transform().position());
  } else {
    say("!alerted");
    crossFade(RunPose);
    moveDirection = zv::lerp(moveDirection, towards, zv::clamp(dt * Slip, 0.0f, 1.0f));
  }
}

ZV_REGISTER(Enemy) {
  b.field("GravityMult", &Enemy::GravityMult);
  b.field("Slip", &Enemy::Slip);
  b.field("Myself", &Enemy::Myself);
  b.field("Speed", &Enemy::Speed);
  b.field("targetPosition", &Enemy::targetPosition);
  b.field("timethink", &Enemy::timethink);
  b.field("RunPose", &Enemy::RunPose);
  b.field("IdlePose", &Enemy::IdlePose);
  b.field("Shoot", &Enemy::Shoot);
  b.field("isalerted", &Enemy::isalerted);
  b.field("player", &Enemy::player);
  b.field("attckdist", &Enemy::attckdist);
  b.field("DistanceToGround", &Enemy::DistanceToGround);
  b.field("wanderCentre", &Enemy::wanderCentre);
  b.field("wanderRange", &Enemy::wanderRange);
}
