// The two ways of feeding the look controller and the rifle holder: the
// desktop controls (mouse, keys) and the touch controls (an aim pad and the
// on-screen fire and zoom buttons).
#pragma once

#include <optional>

#include "platform/object/component.hpp"
#include "platform/object/ref.hpp"
#include "rifle/touch_screen_val.hpp"

class FPSController;
class GunHanddle;

class FPSInputController : public zv::Component {
  ZV_COMPONENT(FPSInputController)
 public:
  void awake() override;
  void update() override;

 private:
  zv::Ref<GunHanddle> gunHanddle;
  zv::Ref<FPSController> FPSmotor;
};

class FPSInputControllerMobile : public zv::Component {
  ZV_COMPONENT(FPSInputControllerMobile)
 public:
  zv::Vec2 aimOffset{0.0f};  // pad position, fractions of the screen width and height
  zv::Vec2 aimSize{1.0f};    // pad size, fractions of the screen width and height
  TouchScreenVal touchAim;
  std::optional<zv::Sprite> ImgButton;  // no behaviour reads it
  float TouchSensMult = 0.3f;

  void shoot();
  void zoom();

  void awake() override;
  void update() override;
  void onGui() override;

 private:
  zv::Ref<GunHanddle> gunHanddle;
  zv::Ref<FPSController> FPSmotor;
};
