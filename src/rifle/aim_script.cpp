/*
 * Eases a weapon between its resting and zoomed poses, takes the gun camera's field of view along,
 * and tilts the model by the mouse movement.
 */
#include "rifle/aim_script.hpp"

#include "platform/engine/engine.hpp"
#include "platform/input/input.hpp"
#include "platform/object/register.hpp"
#include "platform/render/camera.hpp"

ZV_REGISTER(AimScript) {
  b.field("aimSpeed", &AimScript::aimSpeed);
  b.field("moveSpeed", &AimScript::moveSpeed);
  b.field("defaultPosition", &AimScript::defaultPosition);
  b.field("zoomPosition", &AimScript::zoomPosition);
  b.field("fovSpeed", &AimScript::fovSpeed);
  b.field("zoomFov", &AimScript::zoomFov);
  b.field("defaultFov", &AimScript::defaultFov);
}

// A phone has no pointer to hide, and on the desk the pointer stays: the
// on-screen controls are worked with it.
void AimScript::start() {}

void AimScript::update() {
  const float dt = zv::gameTime().deltaTime();
  zv::Input& in = zv::input();
  zv::Transform& t = transform();
  zv::Camera* cam = gunCamera.get();
  if (in.getButton("Fire2")) {
    // Covers a share of the remaining gap, so the move slows near the pose: with moveSpeed 15 and
    // a frame of 1/60 s the share is 0.25.
    t.setLocalPosition(zv::lerp(t.localPosition(), zoomPosition, dt * moveSpeed));
    if (cam) cam->fieldOfView = zv::lerp(cam->fieldOfView, zoomFov, dt * fovSpeed);
    // Latched so that holding the button plays the sound once; releasing it arms the sound again.
    if (!soundHasPlayed) {
      if (zv::AudioSource* s = aimSound.get()) s->play();
      soundHasPlayed = true;
    }
  } else {
    t.setLocalPosition(zv::lerp(t.localPosition(), defaultPosition, dt * moveSpeed));
    if (cam) cam->fieldOfView = zv::lerp(cam->fieldOfView, defaultFov, dt * fovSpeed);
    soundHasPlayed = false;
  }
  mouseX = in.getAxis("Mouse X");
  mouseY = in.getAxis("Mouse Y");
  // Built from this frame's movement alone, so a still mouse makes the target no rotation at all.
  rotationSpeed = zv::fromEuler(-mouseY, mouseX, 0.0f);
  t.setLocalRotation(zv::slerp(t.localRotation(), rotationSpeed, dt * aimSpeed));
}
