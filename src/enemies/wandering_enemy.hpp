// A free-roaming enemy on a character mover. It wanders: every few hundred
// frames it picks a new spot and heads there, turning smoothly, falling
// under its own gravity when off the ground. Alerted (when the stored count
// "EnemiesShot" was above 0 as the mission started) it closes in on the
// player in the physics step and stops within `attckdist` of him.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/math/math.hpp"
#include "platform/object/component.hpp"

namespace zv {
class CharacterController;
}

class Enemy : public zv::Component {
  ZV_COMPONENT(Enemy)
 public:
  static constexpr float kGravity = -90.0f;    // units/s² before GravityMult
  static constexpr float kTurnRate = 5.0f;     // the turn's lerp factor per second
  static constexpr float kCloseInSpeed = 2.0f; // units/s of the alerted approach
  static constexpr float kGroundMargin = 0.1f; // added to the ground probe's length

  float GravityMult = 1.0f;
  float Slip = 10.0f;
  zv::Ref<zv::GameObject> Myself;   // plays the clips and closes in; empty: this object
  float Speed = 3.0f;
  std::vector<zv::AudioClipRef> footstepSound;
  zv::Vec3 targetPosition{0.0f};
  int timethink = 0;                // frames until the next destination
  std::string RunPose = "Run";
  std::string IdlePose = "Idle";
  std::string Shoot = "shoot";
  bool isalerted = false;
  zv::Ref<zv::GameObject> player;
  float attckdist = 10.0f;
  float DistanceToGround = 0.1f;

  // Where the destinations are drawn: whole-number offsets in
  // [-wanderRange, wanderRange) on x and z around `wanderCentre`. By default
  // that is anywhere in the 400-unit square round the world's origin; an
  // author keeps a guard near his post with a centre and a smaller range.
  zv::Vec3 wanderCentre{0.0f};
  int wanderRange = 200;

  // True when grounded: the mover says so, or a short ray down from the
  // collider's centre meets something. False without a collider.
  bool GroundChecking();

  // The next destination drawn from two whole numbers in [-range, range).
  static zv::Vec3 destinationFor(const zv::Vec3& centre, int a, int b) {
    return centre + zv::Vec3(static_cast<float>(a), 0.0f, static_cast<float>(b));
  }

  float fallVelocity() const { return fallvelocity; }
  const zv::Vec3& moveDir() const { return moveDirection; }
  bool grounded() const { return isGrounded; }

  void start() override;
  void update() override;
  void fixedUpdate() override;

 private:
  void crossFade(const std::string& clip);
  void say(const char* line);

  float fallvelocity = 0.0f;
  zv::Vec3 moveDirection{0.0f};
  int state = 0;
  zv::Ref<zv::CharacterController> characterController;
  int shots = 0;
  bool isGrounded = false;
  std::string said_;  // the last state line written, so it is written once per change
};
