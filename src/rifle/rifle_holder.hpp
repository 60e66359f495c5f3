// The rifle holder on the rig: up to three rifles, the one the gun shop
// equipped switched on at start, and the operations the controls call.
#pragma once

#include <vector>

#include "platform/math/math.hpp"
#include "platform/object/component.hpp"
#include "platform/object/ref.hpp"

namespace zv {
class Camera;
}
class Gun;

class GunHanddle : public zv::Component {
  ZV_COMPONENT(GunHanddle)
 public:
  zv::Ref<zv::Camera> FPScamera;       // the view camera; every rifle's NormalCamera
  std::vector<zv::Ref<Gun>> Guns;      // empty: every rifle on this object or below
  int GunIndex = 0;
  zv::Ref<Gun> CurrentGun;             // every operation but SwitchGun waits for one

  void Shoot();
  void Zoom();
  void ZoomToggle();
  void ZoomAdjust(int delta);
  void zoomAdjustSlide(int zoomValue);
  void OffsetAdjust(zv::Vec2 delta);
  void Reload();
  void HoldBreath(int noiseMult);
  void SwitchGun(int index);
  void SwitchGun();
  void Hide(zv::GameObject* /*obj*/, bool /*hidden*/) {}
  // The next rifle, by name (the desktop key and buttons).
  void NextGun() { SwitchGun(); }

  void start() override;

  int selected() const { return gunselected; }

 private:
  int gunselected = 0;
};
