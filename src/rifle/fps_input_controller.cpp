/*
 * Two components feed the same look controller and rifle holder, both found on their own object in
 * awake(). The desktop one polls axes, buttons and keys every frame. The touch one polls only the
 * aim pad and the jump button, while its shoot and zoom are registered operations for other code
 * to call. Either target may be absent, and its input is then dropped.
 */
#include "rifle/fps_input_controller.hpp"

#include "platform/engine/engine.hpp"
#include "platform/input/input.hpp"
#include "platform/object/register.hpp"
#include "rifle/character_motor.hpp"
#include "rifle/fps_controller.hpp"
#include "rifle/rifle_holder.hpp"

ZV_REGISTER(FPSInputController) {}

ZV_REGISTER(FPSInputControllerMobile) {
  b.op("shoot", &FPSInputControllerMobile::shoot);
  b.op("zoom", &FPSInputControllerMobile::zoom);
  b.field("aimOffset", &FPSInputControllerMobile::aimOffset);
  b.field("aimSize", &FPSInputControllerMobile::aimSize);
  b.field("TouchSensMult", &FPSInputControllerMobile::TouchSensMult);
}

void FPSInputController::awake() {
  gunHanddle = getComponent<GunHanddle>();
  FPSmotor = getComponent<FPSController>();
}

void FPSInputController::update() {
  zv::Input& in = zv::input();
  FPSController* look = FPSmotor.get();
  if (look) {
    look->Aim({in.getAxis("Mouse X"), in.getAxis("Mouse Y")});
    look->Move({in.getAxis("Horizontal"), 0.0f, in.getAxis("Vertical")});
    look->Jump(in.getButton("Jump"));
    if (in.getKey(zv::Key::LeftShift)) {
      // Asked for again every frame while the key is held, because the look controller lets the
      // boost drain back to 1. The same key holds the breath, which fades the sway out.
      look->Boost(1.7f);
      look->Holdbreath(0.0f);
    } else {
      look->Holdbreath(1.0f);
    }
  }
  GunHanddle* guns = gunHanddle.get();
  if (!guns) return;
  // Firing is requested on every frame the button is held, zooming only on the press, so that a
  // held button does not step through the zoom.
  if (in.getButton("Fire1")) guns->Shoot();
  if (in.getButtonDown("Fire2")) guns->Zoom();
  const float wheel = in.getAxis("Mouse ScrollWheel");
  if (wheel < 0.0f) guns->ZoomAdjust(-1);
  else if (wheel > 0.0f) guns->ZoomAdjust(1);
  if (in.getKeyDown(zv::Key::R)) guns->Reload();
  if (in.getKeyDown(zv::Key::Q)) guns->SwitchGun();
  if (in.getKeyDown(zv::Key::Z)) guns->OffsetAdjust({0.0f, -1.0f});
  if (in.getKeyDown(zv::Key::X)) guns->OffsetAdjust({0.0f, 1.0f});
  if (in.getKeyDown(zv::Key::C)) guns->OffsetAdjust({-1.0f, 0.0f});
  if (in.getKeyDown(zv::Key::V)) guns->OffsetAdjust({1.0f, 0.0f});
}

void FPSInputControllerMobile::awake() {
  FPSmotor = getComponent<FPSController>();
  gunHanddle = getComponent<GunHanddle>();
  const zv::Vec2 s = zv::input().screenSize();
  // The fractions become pixels once, here: an aimSize of 0.5 by 1 on a 1000 by 600 screen gives a
  // pad of 500 by 600. The area must be set before Initial() runs.
  touchAim.ButtonArea = {aimOffset.x * s.x, aimOffset.y * s.y, aimSize.x * s.x, aimSize.y * s.y};
  touchAim.Initial();
}

void FPSInputControllerMobile::update() {
  const zv::Vec2 d = touchAim.OnDragDirection(true);
  if (FPSController* look = FPSmotor.get()) {
    // The vertical drag changes sign here, before the look controller applies the player's own
    // inversion.
    look->Aim(zv::Vec2(d.x, -d.y) * TouchSensMult);
    look->Jump(zv::input().getButton("Jump"));
  }
}

void FPSInputControllerMobile::onGui() { touchAim.Draw(); }

void FPSInputControllerMobile::shoot() {
  if (GunHanddle* g = gunHanddle.get()) g->Shoot();
}

void FPSInputControllerMobile::zoom() {
  if (GunHanddle* g = gunHanddle.get()) g->Zoom();
}
