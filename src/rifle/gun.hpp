// The active rifle: bolt-action cycle with its poses, scope and zoom levels,
// the mission's cartridges, ejected cases, the kick and sway it gives the look
// controller, and the crosshair while not zoomed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/math/math.hpp"
#include "platform/object/component.hpp"
#include "platform/object/prefab.hpp"
#include "platform/object/ref.hpp"
#include "platform/ui/ui_types.hpp"

namespace zv {
class AudioSource;
class Camera;
}  // namespace zv
class FPSController;

// The bolt-action cycle; the numbers are the ones scripts and the inspector see.
enum class GunState { Ready = 0, Cooldown = 1, Bolting = 2, ReloadRequested = 3, Reloading = 4 };

class Gun : public zv::Component {
  ZV_COMPONENT(Gun)
 public:
  // Cartridges a mission gives (its row's clip); other numbers keep the default.
  static int clipForMission(int mission);

  static zv::Ref<Gun> instance;  // the rifle that started last

  bool Active = true;
  zv::PrefabRef Bullets;
  float LifeTimeBullet = 5.0f;
  zv::PrefabRef Shell;
  zv::Ref<zv::GameObject> ShellSpawn;
  zv::Ref<zv::GameObject> MuzzlePoint;
  zv::PrefabRef MuzzleFX;
  zv::Ref<zv::Camera> NormalCamera;
  float FireRate = 0.2f;
  float KickPower = 10.0f;
  std::vector<float> ZoomFOVLists;  // degrees per zoom level
  int IndexZoom = 0;
  zv::Vec2 Offset{0.0f};
  float CooldownTime = 0.8f;
  float BoltTime = 0.35f;
  std::optional<zv::Sprite> CrosshairImg;
  std::optional<zv::Sprite> CrosshairZoom;
  // The hip crosshair belongs to play: it shows only while `CrosshairScreen`
  // (the mission screen) is shown and none of `CrosshairCovers` (briefing,
  // pause, results, pop-up cards) is open. Unset, it always shows.
  zv::Ref<zv::GameObject> CrosshairScreen;
  std::vector<zv::Ref<zv::GameObject>> CrosshairCovers;
  bool crosshairShown() const;
  bool HideGunWhileZooming = true;
  zv::AudioClipRef SoundGunFire, SoundBoltEnd, SoundBoltStart, SoundReloadStart, SoundReloadEnd;
  float MouseSensitive = 1.0f;
  bool Zooming = false;
  bool SemiAuto = false;
  bool InfinityAmmo = true;
  int BulletNum = 1;
  int Spread = 0;  // thousandths of the view direction
  int Clip = 30;
  int ClipSize = 30;
  int AmmoIn = 1;
  int AmmoPack = 90;
  int AmmoPackMax = 90;
  float fovTemp = 60.0f;
  std::string IdlePose = "Idle";
  std::string ShootPose = "Shoot";
  std::string ReloadPose = "Reload";
  std::string BoltPose = "Bolt";
  zv::Ref<FPSController> FPSmotor;
  bool once = false;
  int magzine = 0;
  zv::Ref<zv::GameObject> zcoom;
  // The firing cycle's state; read by the bot and the inspector, written only
  // by the cycle itself.
  GunState gunState = GunState::Ready;

  void Shoot();
  void ZoomToggle();
  void ZoomDelta(int delta);
  void currentZoomIndex(int zoomValue);
  void Reload();
  void outpanel();
  // Switched on or off by the holder: zoom reset, model lowered, view widened.
  void SetActive(bool on);

  void awake() override;
  void start() override;
  void update() override;
  void fixedUpdate() override;
  void onGui() override;

  GunState state() const { return gunState; }
  float zoomSensitivity() const { return MouseSensitiveZoom; }

 private:
  void ejectShell();
  void fireBullet(zv::Camera& cam);
  void play(const zv::AudioClipRef& clip);

  float MouseSensitiveZoom = 0.5f;
  bool boltout = false;
  double timefire = 0.0;
  zv::Ref<zv::AudioSource> audiosource;
  double cooldowntime = 0.0;
  zv::Quat rotationTemp = zv::kIdentity;
  zv::Vec3 positionTemp{0.0f};
  bool rested_ = false;  // the rest pose has been taken
};
