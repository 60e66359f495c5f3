/*
 * Turns aim input into the head's yaw and pitch, and move input into a world direction for the
 * motor. Setters only store what they are given; update() then smooths the wanted angles into the
 * shown ones, adds sway and kick, applies the limits and writes the head's rotation. The view
 * camera is handled apart from that: fixedUpdate() eases it towards its rest pose plus a walking
 * bob and a fading forced rotation. start() must run first, since both rest poses are taken there.
 */
#include "rifle/fps_controller.hpp"

#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/render/camera.hpp"
#include "rifle/character_motor.hpp"
#include "rifle/steady_view.hpp"

ZV_REGISTER(FPSController) {
  b.op("Holdbreath", &FPSController::Holdbreath);
  b.op("Stun", &FPSController::Stun);
  b.op("CameraForceRotation", &FPSController::CameraForceRotation);
  b.op("HideGun", &FPSController::HideGun);
  b.op("Boost", &FPSController::Boost);
  b.op("Jump", &FPSController::Jump);
  b.op("Move", &FPSController::Move);
  b.op("Aim", &FPSController::Aim);
  b.field("FPSCamera", &FPSController::FPSCamera);
  b.field("FPSmain", &FPSController::FPSmain);
  b.field("GunView", &FPSController::GunView);
  b.field("sensitivityXMult", &FPSController::sensitivityXMult);
  b.field("sensitivityYMult", &FPSController::sensitivityYMult);
  b.field("sensitivityX", &FPSController::sensitivityX);
  b.field("sensitivityY", &FPSController::sensitivityY);
  b.field("minimumX", &FPSController::minimumX);
  b.field("maximumX", &FPSController::maximumX);
  b.field("minimumY", &FPSController::minimumY);
  b.field("maximumY", &FPSController::maximumY);
  b.field("delayMouse", &FPSController::delayMouse);
  b.field("noiseX", &FPSController::noiseX);
  b.field("noiseY", &FPSController::noiseY);
  b.field("Noise", &FPSController::Noise);
  b.field("direction", &FPSController::direction);
  b.field("rotationDif", &FPSController::rotationDif);
  b.field("positionDif", &FPSController::positionDif);
}

// Takes off one full turn at most before clamping: 370 with limits of -60 and 60 becomes 10, not
// 60.
float FPSController::ClampAngle(float angle, float min, float max) {
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  return zv::clamp(angle, min, max);
}

zv::GameObject& FPSController::head() const {
  if (zv::GameObject* h = FPSmain.get()) return *h;
  return gameObject();
}

void FPSController::HideGun(bool visible) {
  if (zv::Camera* c = GunView.get()) c->setEnabled(visible);
}

void FPSController::Boost(float mult) {
  if (CharacterMotor* m = motor.get()) m->boostMults = mult;
}

void FPSController::Jump(bool jump) {
  if (CharacterMotor* m = motor.get()) m->inputJump = jump;
}

void FPSController::Move(zv::Vec3 directionVector) {
  direction = directionVector;
  zv::Vec3 v = directionVector;
  const float len = zv::length(v);
  if (len > 0.0f) {
    // A square law keeps small stick movements fine-grained.
    const float scaled = std::min(1.0f, len);
    // The length is capped at 1 and then squared: an input of length 0.5 walks at a quarter of
    // full speed, and a diagonal of 1.41 still gives 1. The enclosing test keeps a zero input from
    // being divided by its own length.
    v = v / len * (scaled * scaled);
  }
  // Only the heading is used, so looking up or down does not tilt or shorten the walk.
  const float heading = head().transform().eulerAngles().y;
  v = zv::angleAxis(heading, zv::vec3::up) * v;
  if (CharacterMotor* m = motor.get()) m->inputMoveDirection = v;
}

void FPSController::start() {
  motor = getComponent<CharacterMotor>();
  if (!FPSCamera) FPSCamera = getComponentInChildren<zv::Camera>();
  // The base is the head's own rest rotation: taking this object's rotation
  // for a separate head would turn a rig placed at an angle twice over.
  originalRotation = head().transform().localRotation();
  if (zv::Camera* cam = FPSCamera.get()) {
    localCameraPositionTemp = cam->transform().localPosition();
    localCameraRotationTemp = cam->transform().localRotation();
    // Starting from the current angles keeps the first rotationDif from showing a jump.
    lastRotation = cam->transform().eulerAngles();
  }
}

void FPSController::update() {
  const float dt = zv::gameTime().deltaTime();
  const float scale = zv::gameTime().timeScale();
  const float t = static_cast<float>(zv::gameTime().time());

  // The boost drains back to 1 by itself, so a sprint lasts only while Boost() is called again and
  // again.
  if (CharacterMotor* m = motor.get()) m->boostMults += (1.0f - m->boostMults) * dt;
  stunY -= stunY / 20.0f;
  viewStun_ *= std::exp(-zv::gameTime().unscaledDeltaTime() / kViewKickSeconds);
  // The two kicks decay by different clocks, one per frame and one in real time. This cap keeps
  // the shown kick from outlasting the real one.
  if (std::abs(viewStun_) > std::abs(stunY)) viewStun_ = stunY;

  if (!Noise) {
    noisedeltaX = noisedeltaY = 0.0f;
  } else {
    const int r1 = zv::random().range(-10, 10);
    const int r2 = zv::random().range(-10, 10);
    // Sway chases a random target by a hundredth of the gap per frame at normal time scale. The
    // roll divided by 5 is at most 2 in size, so a noiseX of 0.1 gives targets within 0.2. Time
    // scale 0 freezes it.
    noisedeltaX += scale * ((noiseX * std::cos(t) * static_cast<float>(r1) / 5.0f - noisedeltaX) / 100.0f);
    noisedeltaY += scale * ((noiseY * std::sin(t) * static_cast<float>(r2) / 5.0f - noisedeltaY) / 100.0f);
  }

  // The player's settings scale the aim input only, never the sway.
  const float player = playerMult();
  const float aimY = invertY ? -mouseDirection.y : mouseDirection.y;
  rotationXtemp += mouseDirection.x * sensitivityX * sensitivityXMult * player + noisedeltaX * breathHolderVal;
  rotationYtemp += aimY * sensitivityY * sensitivityYMult * player + noisedeltaY * breathHolderVal;

  // The shown angle closes a share of the gap to the wanted one: with delayMouse 3 and a gap of 9
  // degrees it moves 3, then 2. delayMouse must not be zero.
  rotationX += (rotationXtemp - rotationX) / delayMouse * scale;
  rotationY += (rotationYtemp - rotationY) / delayMouse * scale;

  // A full circle either way starts the count again, so the angle never grows
  // without bound on a player who keeps turning.
  if (rotationX >= 360.0f || rotationX <= -360.0f) rotationX = rotationXtemp = 0.0f;

  rotationX = ClampAngle(rotationX, minimumX, maximumX);
  rotationY = ClampAngle(rotationY, minimumY, maximumY);
  // The wanted pitch is limited too. Otherwise aim pushed to 90 against a limit of 60 would have
  // to come back 30 degrees before the view moved.
  rotationYtemp = ClampAngle(rotationYtemp, minimumY, maximumY);

  const zv::Quat yaw = zv::angleAxis(rotationX, zv::vec3::up);
  // A positive turn about the left axis raises the view, so the kick is added to the pitch after
  // the limits and may briefly pass them.
  const zv::Quat pitch = zv::angleAxis(rotationY + stunY, zv::vec3::left);
  head().transform().setLocalRotation(originalRotation * yaw * pitch);
  // Hands over the part of the kick that is still in the head's pitch but already gone from the
  // shown kick: 0.5 against 0.1 gives 0.4.
  if (zv::Camera* cam = FPSCamera.get()) world().system<SteadyView>().hold(*cam, stunY - viewStun_);

  breathHolderVal += (breathHolderValtarget - breathHolderVal) / 10.0f;

  if (zv::Camera* cam = FPSCamera.get()) {
    const zv::Vec3 angles = cam->transform().eulerAngles();
    // Differences are taken the short way round, so going from 359 to 1 degree counts as 2, not
    // -358. The gun uses them to trail behind the turn.
    rotationDif = zv::Vec3(zv::deltaAngle(lastRotation.x, angles.x), zv::deltaAngle(lastRotation.y, angles.y),
                           zv::deltaAngle(lastRotation.z, angles.z));
    positionDif = cam->transform().localPosition() - positionDif;
    lastRotation = angles;
  }
}

void FPSController::fixedUpdate() {
  const float k = zv::clamp01(zv::gameTime().deltaTime() * 3.0f);
  const float t = static_cast<float>(zv::gameTime().fixedTime());
  const float s = motor ? motor->speed() : 0.0f;
  float a = 1.0f, f = 0.0f;
  // Speeds above 6 get the running bob and those above 2 the walking one. Below that the frequency
  // is 0, which leaves a steady offset of 0.3 upwards, not zero.
  if (s / 2.0f > 3.0f) {
    a = 2.0f;
    f = 1.8f;
  } else if (s / 2.0f > 1.0f) {
    a = 1.0f;
    f = 1.0f;
  }
  // A forced rotation is only a push: it fades here every step while the camera follows it, so the
  // caller need not undo it.
  localCameraRotationOffset = zv::lerp(localCameraRotationOffset, zv::Vec3(0.0f), k);
  zv::Camera* cam = FPSCamera.get();
  if (!cam) return;
  const zv::Vec3 bob(a * std::sin(f * t * 5.0f) * 0.2f, a * std::cos(f * t * 10.0f) * 0.3f, 0.0f);
  zv::Transform& ct = cam->transform();
  ct.setLocalPosition(zv::lerp(ct.localPosition(), localCameraPositionTemp + bob, k));
  const zv::Quat want = zv::fromEuler(zv::toEuler(localCameraRotationTemp) + localCameraRotationOffset);
  ct.setLocalRotation(zv::slerp(ct.localRotation(), want, k));
}
