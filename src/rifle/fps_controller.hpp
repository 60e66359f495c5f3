// The look controller: turns the rig's head from the aim input, adds the
// breathing sway (damped by holding the breath) and the kick, keeps the
// limits, bobs the view camera and hands move input to the motor.
#pragma once

#include "platform/math/math.hpp"
#include "platform/object/component.hpp"
#include "platform/object/ref.hpp"

namespace zv {
class Camera;
}
class CharacterMotor;

class FPSController : public zv::Component {
  ZV_COMPONENT(FPSController)
 public:
  zv::Ref<CharacterMotor> motor;        // taken from this object at start
  zv::Ref<zv::Camera> FPSCamera;        // empty: the first camera on this object or below
  zv::Ref<zv::GameObject> FPSmain;      // the head that turns; empty: this object
  zv::Ref<zv::Camera> GunView;          // the camera that draws the rifle model
  float sensitivityXMult = 1.0f;
  float sensitivityYMult = 1.0f;
  float sensitivityX = 15.0f;
  float sensitivityY = 15.0f;
  float minimumX = -360.0f;  // degrees
  float maximumX = 360.0f;
  float minimumY = -60.0f;
  float maximumY = 60.0f;
  float delayMouse = 3.0f;  // smoothing divisor
  float noiseX = 0.1f;      // sway strength
  float noiseY = 0.1f;
  bool Noise = false;
  // The player's own look settings, on top of the sensitivities above: a
  // multiplier at the hip and one through the scope (the rifle says which by
  // `scoped`, and already scales its own multiplier with the field of view),
  // and the vertical look turned over. 1, 1, false: the look as it comes.
  float playerHipMult = 1.0f;
  float playerScopeMult = 1.0f;
  bool invertY = false;
  bool scoped = false;
  zv::Vec3 direction{0.0f};    // last move input
  zv::Vec3 rotationDif{0.0f};  // change of the view camera's angles in the last frame
  zv::Vec3 positionDif{0.0f};

  void Aim(zv::Vec2 dir) { mouseDirection = dir; }
  void Holdbreath(float val) { breathHolderValtarget = val; }
  void Stun(float val) { stunY = viewStun_ = val; }
  void CameraForceRotation(zv::Vec3 axis) { localCameraRotationOffset = axis; }
  void HideGun(bool visible);
  void Boost(float mult);
  void Jump(bool jump);
  void Move(zv::Vec3 directionVector);
  static float ClampAngle(float angle, float min, float max);

  void start() override;
  void update() override;
  void fixedUpdate() override;

  // Read by tests and the rifle.
  zv::Vec2 aimInput() const { return mouseDirection; }
  // The player's multiplier in force this frame.
  float playerMult() const { return scoped ? playerScopeMult : playerHipMult; }
  float turnX() const { return rotationX; }
  float turnY() const { return rotationY; }
  float wantedX() const { return rotationXtemp; }
  float wantedY() const { return rotationYtemp; }
  float swayX() const { return noisedeltaX; }
  float swayY() const { return noisedeltaY; }
  float breath() const { return breathHolderVal; }
  float breathTarget() const { return breathHolderValtarget; }
  float stun() const { return stunY; }
  // The kick as the picture shows it: the same kick, recovered within a
  // fifth of a second so the shot's impact is in view.
  float viewStun() const { return viewStun_; }
  static constexpr float kViewKickSeconds = 0.05f;  // its time constant, real seconds

 private:
  zv::GameObject& head() const;

  zv::Vec2 mouseDirection{0.0f};
  float rotationX = 0.0f, rotationY = 0.0f;
  float rotationXtemp = 0.0f, rotationYtemp = 0.0f;
  zv::Quat originalRotation = zv::kIdentity;
  float noisedeltaX = 0.0f, noisedeltaY = 0.0f;
  float stunY = 0.0f;
  float viewStun_ = 0.0f;
  float breathHolderValtarget = 1.0f;
  float breathHolderVal = 1.0f;
  zv::Vec3 lastRotation{0.0f};
  zv::Vec3 localCameraPositionTemp{0.0f};
  zv::Quat localCameraRotationTemp = zv::kIdentity;
  zv::Vec3 localCameraRotationOffset{0.0f};
};
