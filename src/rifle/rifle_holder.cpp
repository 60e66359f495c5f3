/*
 * Keeps a set of rifles, switches one of them on and passes the controls' operations to it. At
 * start the rifles are collected if none were assigned, each is given the view camera, and the
 * stored choice goes through SwitchGun. SwitchGun sets GunIndex and CurrentGun together; the other
 * operations go through CurrentGun and do nothing while it is empty.
 */
#include "rifle/rifle_holder.hpp"

#include "core/game_keys.hpp"
#include "platform/object/register.hpp"
#include "platform/render/camera.hpp"
#include "rifle/fps_controller.hpp"
#include "rifle/gun.hpp"

ZV_REGISTER(GunHanddle) {
  b.op("Shoot", &GunHanddle::Shoot);
  b.op("Zoom", &GunHanddle::Zoom);
  b.op("ZoomToggle", &GunHanddle::ZoomToggle);
  b.op("ZoomAdjust", &GunHanddle::ZoomAdjust);
  b.op("zoomAdjustSlide", &GunHanddle::zoomAdjustSlide);
  b.op("OffsetAdjust", &GunHanddle::OffsetAdjust);
  b.op("Reload", &GunHanddle::Reload);
  b.op("HoldBreath", &GunHanddle::HoldBreath);
  // The cast picks the overload that takes an index; the bare name would be ambiguous.
  b.op("SwitchGun", static_cast<void (GunHanddle::*)(int)>(&GunHanddle::SwitchGun));
  b.op("NextGun", &GunHanddle::NextGun);
  b.field("FPScamera", &GunHanddle::FPScamera);
  b.field("GunIndex", &GunHanddle::GunIndex);
  b.field("CurrentGun", &GunHanddle::CurrentGun);
}

void GunHanddle::start() {
  gunselected = keys::GunSelected.get();
  if (Guns.empty())
    for (Gun* g : getComponentsInChildren<Gun>(true)) Guns.emplace_back(g);
  for (auto& ref : Guns) {
    Gun* g = ref.get();
    if (!g) continue;
    if (zv::Camera* cam = FPScamera.get()) {
      g->NormalCamera = cam;
      // Taken before SwitchGun below activates a rifle, so it holds the view camera's field of
      // view as the mission starts.
      g->fovTemp = cam->fieldOfView;
    }
  }
  // Stored choices count from 1 and the list from 0, so a stored 3 selects index 2.
  switch (gunselected) {
    case 2: SwitchGun(1); break;
    case 3: SwitchGun(2); break;
    // Nothing chosen yet, the first rifle, or a choice no shop makes (a
    // damaged store): the first rifle, so a mission never starts unarmed.
    default: SwitchGun(0); break;
  }
}

void GunHanddle::SwitchGun(int index) {
  zv::Camera* cam = FPScamera.get();
  // Leaving before the loop keeps the present rifle as it is while the camera is missing or
  // disabled.
  if (!cam || !cam->isActiveAndEnabled()) return;
  for (auto& ref : Guns)
    if (Gun* g = ref.get()) g->SetActive(false);
  if (!Guns.empty() && index >= 0 && index < static_cast<int>(Guns.size())) {
    GunIndex = index;
    CurrentGun = Guns[static_cast<size_t>(index)];
    if (Gun* g = CurrentGun.get()) g->SetActive(true);
  }
}

void GunHanddle::SwitchGun() {
  // With three rifles the order is 0, 1, 2, then 0 again; an empty list gives 0, which the range
  // test in SwitchGun turns down.
  const int next = GunIndex + 1 < static_cast<int>(Guns.size()) ? GunIndex + 1 : 0;
  SwitchGun(next);
}

void GunHanddle::Shoot() {
  if (Gun* g = CurrentGun.get()) g->Shoot();
}

void GunHanddle::Zoom() {
  if (Gun* g = CurrentGun.get()) g->Zooming = !g->Zooming;
}

void GunHanddle::ZoomToggle() {
  if (Gun* g = CurrentGun.get()) g->ZoomToggle();
}

void GunHanddle::ZoomAdjust(int delta) {
  if (Gun* g = CurrentGun.get()) g->ZoomDelta(delta);
}

void GunHanddle::zoomAdjustSlide(int zoomValue) {
  if (Gun* g = CurrentGun.get()) g->currentZoomIndex(zoomValue);
}

void GunHanddle::OffsetAdjust(zv::Vec2 delta) {
  if (Gun* g = CurrentGun.get()) g->Offset += delta;
}

void GunHanddle::Reload() {
  if (Gun* g = CurrentGun.get()) g->Reload();
}

void GunHanddle::HoldBreath(int noiseMult) {
  Gun* g = CurrentGun.get();
  if (!g) return;
  // The rifle's own controller comes first, and one on this object is the fallback.
  FPSController* look = g->FPSmotor.get();
  if (!look) look = getComponent<FPSController>();
  if (look) look->Holdbreath(static_cast<float>(noiseMult));
}
