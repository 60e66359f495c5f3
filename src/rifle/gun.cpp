/*
 * Runs one rifle: firing, bolt, reload, zoom, and the model's sway. Shoot() and Reload() only move
 * the gun into a new state; update() carries it on from there, timed by the animation clips.
 * AmmoIn is the round in the chamber, Clip the rounds behind it and AmmoPack the spares, and a
 * shot needs both a chambered round and the Ready state. update() also pushes sensitivity, sway
 * and scope state into the look controller, which in turn supplies the turn and speed that
 * fixedUpdate() uses to move the model. fixedUpdate() also ends the mission when the clip runs
 * out.
 */
#include "rifle/gun.hpp"

#include <algorithm>
#include <cmath>

#include "core/game_keys.hpp"
#include "core/level_check.hpp"
#include "core/missions.hpp"
#include "core/save_score.hpp"
#include "core/screen_helpers.hpp"
#include "platform/anim/animation.hpp"
#include "platform/engine/engine.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/gui.hpp"
#include "platform/ui/text.hpp"
#include "rifle/character_motor.hpp"
#include "rifle/fps_controller.hpp"

zv::Ref<Gun> Gun::instance;

ZV_REGISTER(Gun) {
  b.staticField("instance", &Gun::instance);
  b.op("Shoot", &Gun::Shoot);
  b.op("ZoomToggle", &Gun::ZoomToggle);
  b.op("ZoomDelta", &Gun::ZoomDelta);
  b.op("currentZoomIndex", &Gun::currentZoomIndex);
  b.op("Reload", &Gun::Reload);
  b.op("outpanel", &Gun::outpanel);
  b.field("Active", &Gun::Active);
  b.field("LifeTimeBullet", &Gun::LifeTimeBullet);
  b.field("FireRate", &Gun::FireRate);
  b.field("KickPower", &Gun::KickPower);
  b.field("IndexZoom", &Gun::IndexZoom);
  b.field("Offset", &Gun::Offset);
  b.field("CooldownTime", &Gun::CooldownTime);
  b.field("BoltTime", &Gun::BoltTime);
  b.field("HideGunWhileZooming", &Gun::HideGunWhileZooming);
  b.field("MouseSensitive", &Gun::MouseSensitive);
  b.field("Zooming", &Gun::Zooming);
  b.field("SemiAuto", &Gun::SemiAuto);
  b.field("InfinityAmmo", &Gun::InfinityAmmo);
  // Pellets of one shot: each is a bullet object, so millions would hang the frame.
  b.field("BulletNum", &Gun::BulletNum).limit(0, 64);
  b.field("Spread", &Gun::Spread);
  b.field("Clip", &Gun::Clip);
  b.field("ClipSize", &Gun::ClipSize);
  b.field("AmmoIn", &Gun::AmmoIn);
  b.field("AmmoPack", &Gun::AmmoPack);
  b.field("AmmoPackMax", &Gun::AmmoPackMax);
  b.field("fovTemp", &Gun::fovTemp);
  b.field("IdlePose", &Gun::IdlePose);
  b.field("ShootPose", &Gun::ShootPose);
  b.field("ReloadPose", &Gun::ReloadPose);
  b.field("BoltPose", &Gun::BoltPose);
  b.field("once", &Gun::once);
  b.field("gunState", &Gun::gunState);
  b.field("magzine", &Gun::magzine);
  b.field("NormalCamera", &Gun::NormalCamera);
  b.field("zcoom", &Gun::zcoom);
}

ZV_STATIC_RESET { Gun::instance = nullptr; }

int Gun::clipForMission(int mission) {
  const Mission* m = missions::find(mission);
  // A mission that is not found gets 30 rounds.
  return m ? m->clip : 30;
}

void Gun::awake() {
  rotationTemp = transform().localRotation();
  positionTemp = transform().localPosition();
  rested_ = true;
  // The rest pose is recorded first, then the rifle is dropped one unit, so that fixedUpdate()
  // raises it into view.
  transform().setLocalPosition(positionTemp - zv::vec3::up);
}

void Gun::start() {
  instance = this;
  if (const Mission* m = missions::current()) Clip = m->clip;
  if (auto* anim = getComponent<zv::Animation>()) anim->cullingType = zv::AnimationCulling::AlwaysAnimate;
  if (!FPSmotor) FPSmotor = getComponentInParent<FPSController>();
  Zooming = false;
  audiosource = getComponent<zv::AudioSource>();
  if (zv::Camera* cam = NormalCamera.get()) fovTemp = cam->fieldOfView;
  // The chamber holds one round at most, whatever the field was set to.
  AmmoIn = std::min(AmmoIn, 1);
}

void Gun::SetActive(bool on) {
  Active = on;
  gameObject().setActive(on);
  IndexZoom = 0;
  Zooming = false;
  // Before awake() there is no rest position to lower from, hence the check. Lowering again
  // replays the raise.
  if (rested_) transform().setLocalPosition(positionTemp - zv::vec3::up);
  // The field of view is restored at once, because update() stops easing it while the gun is
  // inactive.
  if (zv::Camera* cam = NormalCamera.get()) cam->fieldOfView = fovTemp;
}

void Gun::play(const zv::AudioClipRef& clip) {
  if (!clip) return;
  if (zv::AudioSource* src = audiosource.get()) src->playOneShot(clip);
}

void Gun::Shoot() {
  const double now = zv::gameTime().time();
  // The wait is strict: with a FireRate of 0.5, a shot at 2.0 allows the next only after 2.5.
  // Ready is needed as well, so the bolt and reload states block firing.
  if (!Active || !(now > timefire + FireRate) || gunState != GunState::Ready) return;
  if (AmmoIn > 0) {
    // This only stores the kick. The head turns in the look controller's next update, so the
    // bullets below still leave along the aim from before the kick.
    if (FPSController* look = FPSmotor.get()) look->Stun(KickPower);
    if (SoundGunFire && audiosource) {
      play(SoundGunFire);
      magzine = keys::magazine.get() + 1;
      keys::magazine.set(magzine);
      if (LevelCheck* lc = LevelCheck::instance.get()) hideRowImages(lc->magazine.get(), magzine);
    }
    // All pellets of a shot together cost one round.
    if (zv::Camera* cam = NormalCamera.get())
      for (int i = 0; i < BulletNum; ++i) fireBullet(*cam);
    // Lets the coming bolt cycle throw out one shell.
    boltout = false;
    if (auto* anim = getComponent<zv::Animation>()) {
      anim->stop();
      anim->play(ShootPose);
    }
    timefire = cooldowntime = now;
    // A bolt rifle empties its chamber and cools down; update() then finds it Ready but empty and
    // works the bolt. A semi-automatic ejects at once and takes its next round straight from the
    // clip.
    if (!SemiAuto) {
      gunState = GunState::Cooldown;
      AmmoIn -= 1;
    } else {
      ejectShell();
      if (Clip < 1) {
        gunState = GunState::ReloadRequested;
      } else {
        Clip -= 1;
        AmmoIn = 1;
      }
    }
  }
  // An empty clip overrides the Cooldown set above, so the reload is requested without that wait.
  // Pulling the trigger on an empty chamber also ends up here.
  if (Clip < 1) gunState = GunState::ReloadRequested;
}

void Gun::fireBullet(zv::Camera& cam) {
  if (!Bullets) return;
  const zv::Vec2 screen = zv::input().screenSize();
  // Halved as whole numbers, so a width of 1919 gives 959.
  const float cx = static_cast<float>(static_cast<int>(screen.x) / 2);
  const float cy = static_cast<float>(static_cast<int>(screen.y) / 2);
  const zv::Vec3 from = cam.screenToWorldPoint({cx, cy, 0.0f});
  const zv::Quat rot = cam.transform().rotation();
  const int r1 = Spread != 0 ? zv::random().range(-Spread, Spread) : 0;
  const int r2 = Spread != 0 ? zv::random().range(-Spread, Spread) : 0;
  const int r3 = Spread != 0 ? zv::random().range(-Spread, Spread) : 0;
  // Offset and spread count in thousandths of the forward vector: a roll of 10 adds 0.01 to one
  // component, a lean of about 0.6 degrees at most. Each pellet rolls anew.
  const zv::Vec3 dir = cam.transform().forward() +
                       zv::Vec3(Offset.x + static_cast<float>(r1), Offset.y + static_cast<float>(r2),
                                static_cast<float>(r3)) * 0.001f;
  zv::GameObject* bullet = world().instantiate(Bullets, from, rot);
  if (!bullet) return;
  bullet->transform().setForward(dir);
  // Limits the flight of a bullet that never hits anything.
  world().destroy(*bullet, LifeTimeBullet);
  if (MuzzleFX && MuzzlePoint) {
    zv::Transform& m = MuzzlePoint->transform();
    // Parented to the muzzle, so the flash follows the rifle as it moves.
    if (zv::GameObject* flash = world().instantiate(MuzzleFX, m.position(), m.rotation(), MuzzlePoint.get()))
      world().destroy(*flash, 3.0f);
  }
}

void Gun::ejectShell() {
  if (!Shell || !ShellSpawn) return;
  zv::Transform& at = ShellSpawn->transform();
  zv::GameObject* shell = world().instantiate(Shell, at.position(), at.rotation());
  if (!shell) return;
  if (auto* rb = shell->getComponent<zv::Rigidbody>()) {
    // A velocity change ignores mass, so any shell leaves sideways at 2 units per second.
    rb->addForce(at.right() * 2.0f, zv::ForceMode::VelocityChange);
    zv::Random& r = zv::random();
    const zv::Vec3 spin = zv::toEuler(zv::fromEuler(r.range(0.0f, 360.0f), r.range(0.0f, 360.0f), r.range(0.0f, 360.0f)));
    // Degrees of a random turn, scaled to a lively tumble in radians per second.
    rb->setAngularVelocity(spin * 10.0f * zv::kDeg2Rad * 0.1f);
  }
  world().destroy(*shell, 5.0f);
}

void Gun::ZoomToggle() {
  Zooming = true;
  const int levels = static_cast<int>(ZoomFOVLists.size());
  // Steps up before testing for the end: with three levels, presses from the hip give level 1,
  // level 2, then off. With fewer than two levels it ends unzoomed.
  if (IndexZoom + 1 < levels) {
    IndexZoom += 1;
  } else {
    IndexZoom = 0;
    Zooming = false;
  }
}

void Gun::ZoomDelta(int delta) {
  if (!Active) return;
  // The size is cast before subtracting, so an empty list gives -1 and no step up. Unlike the
  // toggle, this stops at both ends and leaves Zooming alone.
  const int last = static_cast<int>(ZoomFOVLists.size()) - 1;
  if (delta >= 1) {
    if (IndexZoom < last) IndexZoom += 1;
  } else if (IndexZoom > 0) {
    IndexZoom -= 1;
  }
}

void Gun::currentZoomIndex(int zoomValue) {
  if (zoomValue >= 0 && Active && zoomValue <= static_cast<int>(ZoomFOVLists.size()) - 1) IndexZoom = zoomValue;
}

void Gun::Reload() {
  if (gunState != GunState::Ready) return;
  // Rounds left in the clip and chamber are given up, not returned to AmmoPack.
  Clip = 0;
  AmmoIn = 0;
  gunState = GunState::ReloadRequested;
}

void Gun::outpanel() {
  if (SaveScore* ctl = SaveScore::ins.get()) show(ctl->outammopanel, true);
}

void Gun::update() {
  const double now = zv::gameTime().time();
  show(zcoom, Zooming);
  FPSController* look = FPSmotor.get();
  zv::Camera* cam = NormalCamera.get();
  // HideGun() takes visibility, so the rifle is hidden exactly while zooming.
  if (HideGunWhileZooming && look && cam && cam->isActiveAndEnabled()) look->HideGun(!Zooming);

  auto* anim = getComponent<zv::Animation>();
  // Everything below, zoom easing included, needs an Animation and an active gun.
  if (!anim || !Active) return;

  switch (gunState) {
    case GunState::Ready:
      if (AmmoIn <= 0) {
        if (Clip > 0) {
          anim->crossFade(BoltPose, 0.5f);
          gunState = GunState::Bolting;
          if (Zooming && look) {
            look->CameraForceRotation({0.0f, 0.0f, 20.0f});
            look->Stun(0.2f);
          }
          play(SoundBoltStart);
          // The round leaves the clip as the bolt starts but reaches the chamber only when it
          // closes, so no shot can fall in between.
          Clip -= 1;
        } else {
          gunState = GunState::ReloadRequested;
        }
      }
      break;
    case GunState::Cooldown:
      if (now >= cooldowntime + CooldownTime) gunState = GunState::Ready;
      break;
    case GunState::Bolting: {
      if (!anim->isPlaying(BoltPose)) anim->crossFade(BoltPose, 0.5f);
      const float t = anim->normalizedTime(BoltPose);
      // The clip stays past BoltTime for many frames; boltout keeps it to one shell.
      if (t > BoltTime && !boltout) {
        ejectShell();
        boltout = true;
        if (Zooming && look) {
          look->CameraForceRotation({0.0f, 0.0f, -5.0f});
          look->Stun(0.1f);
        }
      }
      // Finishing at 0.9 normally leaves this state before the clip runs out, when the check above
      // would start it over.
      if (t > 0.9f) {
        AmmoIn = 1;
        gunState = GunState::Ready;
        anim->crossFade(IdlePose, 0.3f);
        play(SoundBoltEnd);
      }
      break;
    }
    case GunState::ReloadRequested:
      // Without a reload clip or spare rounds the gun drops back to Ready. If chamber and clip are
      // both empty, the next frame asks again.
      if (anim->hasClip(ReloadPose) && (AmmoPack >= 1 || InfinityAmmo)) {
        anim->crossFade(ReloadPose, 0.5f);
        Zooming = false;
        gunState = GunState::Reloading;
        play(SoundReloadStart);
      } else {
        gunState = GunState::Ready;
      }
      break;
    case GunState::Reloading:
      if (!anim->hasClip(ReloadPose)) {
        gunState = GunState::Ready;
        break;
      }
      if (!anim->isPlaying(ReloadPose)) anim->crossFade(ReloadPose, 0.5f);
      if (anim->normalizedTime(ReloadPose) > 0.8f) {
        gunState = GunState::Ready;
        if (InfinityAmmo) {
          Clip = ClipSize;
        } else {
          // Takes no more than the pack holds: a ClipSize of 5 with 3 spares gives a clip of 3 and
          // an empty pack. The chamber is not filled here; if it is empty, the Ready state works
          // the bolt.
          const int take = std::min(ClipSize, AmmoPack);
          Clip = take;
          AmmoPack -= take;
        }
        if (Clip > 0) {
          anim->crossFade(IdlePose, 0.3f);
          play(SoundReloadEnd);
        }
      }
      break;
    default: break;
  }

  if (look) {
    // The scoped value is worked out further down, so a new zoom level changes the sensitivity one
    // frame later.
    const float mult = Zooming ? MouseSensitiveZoom : MouseSensitive;
    look->sensitivityXMult = look->sensitivityYMult = mult;
    look->Noise = Zooming;
    look->scoped = Zooming;
  }

  if (cam) {
    if (!Zooming) {
      cam->fieldOfView += (fovTemp - cam->fieldOfView) / 10.0f;
    } else if (!ZoomFOVLists.empty()) {
      // IndexZoom is a registered field and can be set from outside, so it is clamped before
      // indexing.
      const int i = std::clamp(IndexZoom, 0, static_cast<int>(ZoomFOVLists.size()) - 1);
      const float fov = ZoomFOVLists[static_cast<size_t>(i)];
      // Sensitivity shrinks with the field of view: with MouseSensitive 1, a level of 20 degrees
      // gives 0.32 and one of 5 gives 0.08.
      MouseSensitiveZoom = MouseSensitive * 0.16f / 10.0f * fov;
      // Closes a tenth of the gap per frame: from 60 towards 20 it goes to 56, then 52.4.
      cam->fieldOfView += (fov - cam->fieldOfView) / 10.0f;
    }
  }

  // Shots deepen in slow motion, but never below half pitch: a time scale of 0.2 still plays at
  // 0.5.
  if (zv::AudioSource* src = audiosource.get()) src->pitch = std::max(0.5f, zv::gameTime().timeScale());
}

void Gun::fixedUpdate() {
  if (Clip < 1 && !SaveScore::completelevel) {
    // The button lock, the message and the delayed panel happen once; the game-over flag is set
    // again on every step while the clip is empty.
    if (!once) {
      if (SaveScore* ctl = SaveScore::ins.get()) {
        if (zv::Button* b = ctl->shootbtn.get()) b->setInteractable(false);
        setText(ctl->onwtbasisgmovr, "Out of Ammo!");
      }
      // The panel is called by name, so this string must match the registered operation.
      invoke("outpanel", 1.0f);
      once = true;
    }
    SaveScore::gameover = true;
  }

  FPSController* look = FPSmotor.get();
  if (!Active || !look) return;
  const CharacterMotor* motor = look->motor.get();
  // Half the speed picks the bob: 4 units per second gives 2, still the walking bob, while 6.8
  // gives 3.4 and the running one. Below 1 the frequency is 0 and the rifle rests slightly raised.
  const float s = zv::clamp((motor ? motor->speed() : 0.0f) * 0.5f, 0.0f, 10.0f);
  float a = 0.05f, f = 0.0f;
  if (s > 2.0f) {
    a = 0.2f;
    f = 1.4f;
  } else if (s >= 1.0f) {
    a = 0.1f;
    f = 1.0f;
  }
  const float t = static_cast<float>(zv::gameTime().time());
  const float dt = zv::gameTime().deltaTime();
  const zv::Vec3 bob(a * std::sin(f * t * 5.0f) * 0.2f, a * std::cos(f * t * 10.0f) * 0.3f, 0.0f);
  zv::Transform& tr = transform();
  tr.setLocalPosition(zv::lerp(tr.localPosition(), positionTemp + bob, dt * 4.0f));
  // The model is turned by the camera's last change of angle, and rolls 7 degrees at full sideways
  // input. The target is built from the rest rotation, so it settles back once the turning stops.
  const zv::Vec3 lag(look->rotationDif.x, look->rotationDif.y, look->direction.x * 7.0f);
  const zv::Quat want = zv::fromEuler(zv::toEuler(rotationTemp) + lag);
  tr.setLocalRotation(zv::slerp(tr.localRotation(), want, dt * 3.0f));
}

bool Gun::crosshairShown() const {
  if (!Active || Zooming || !CrosshairImg) return false;
  // An unset screen does not block the crosshair; one that is set must be showing.
  if (const zv::GameObject* screen = CrosshairScreen.get(); screen && !screen->activeInHierarchy()) return false;
  for (const auto& card : CrosshairCovers)
    if (const zv::GameObject* c = card.get(); c && c->activeInHierarchy()) return false;
  return true;
}

void Gun::onGui() {
  if (!crosshairShown()) return;
  zv::Camera* cam = NormalCamera.get();
  if (!cam || !cam->isActiveAndEnabled()) return;
  const zv::Vec2 screen = zv::gui::screenSize();
  // crosshairShown() has already ruled out a missing image, so it can be read here.
  const zv::Vec2 size = CrosshairImg->size;
  zv::gui::drawTexture({(screen.x - size.x) / 2.0f, (screen.y - size.y) / 2.0f, size.x, size.y}, *CrosshairImg,
                       zv::Color(1.0f, 1.0f, 1.0f, 0.8f));
}
