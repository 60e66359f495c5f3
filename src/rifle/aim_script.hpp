// Gives a weapon model an aim-down-sight pose while "Fire2" is held and a
// sway that follows the pointer, settling back when the pointer stops.
#pragma once

#include "platform/audio/audio_source.hpp"
#include "platform/math/math.hpp"
#include "platform/object/component.hpp"
#include "platform/object/ref.hpp"

namespace zv {
class Camera;
}

class AimScript : public zv::Component {
  ZV_COMPONENT(AimScript)
 public:
  float aimSpeed = 6.5f;
  float moveSpeed = 15.0f;
  zv::Vec3 defaultPosition{0.0f};
  zv::Vec3 zoomPosition{0.0f};
  zv::Ref<zv::Camera> gunCamera;
  float fovSpeed = 15.0f;
  float zoomFov = 30.0f;
  float defaultFov = 60.0f;
  zv::Ref<zv::AudioSource> aimSound;

  void start() override;
  void update() override;

 private:
  float mouseX = 0.0f, mouseY = 0.0f;
  zv::Quat rotationSpeed = zv::kIdentity;
  bool soundHasPlayed = false;
};
