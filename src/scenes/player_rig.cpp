#include "scenes/player_rig.hpp"

#include <string>

#include "assets/game_sounds.hpp"
#include "platform/services/action_camera.hpp"
#include "rifle/hit_feedback.hpp"
#include "rifle/kill_camera.hpp"
#include "rifle/shot_tracer.hpp"
#include "assets/rifles.hpp"
#include "core/game_keys.hpp"
#include "core/game_layers.hpp"
#include "scenes/screen_layer.hpp"
#include "platform/anim/animation.hpp"
#include "platform/audio/audio.hpp"
#include "platform/object/register.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_emitter.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_factory.hpp"
#include "rifle/as_bullet.hpp"
#include "rifle/character_motor.hpp"
#include "rifle/control_selector.hpp"
#include "rifle/fps_controller.hpp"
#include "rifle/fps_input_controller.hpp"
#include "rifle/gun.hpp"
#include "rifle/rifle_holder.hpp"
#include "rifle/handed_layout.hpp"
#include "rifle/hit_markers.hpp"
#include "rifle/zoom_slider.hpp"

using zv::GameObject;
using zv::Vec3;
using zv::World;

// The breath button of the touch screen: on, the rifle holder steadies the
// sway; off, it breathes again.
class RigBreathToggle : public zv::Component {
  ZV_COMPONENT(RigBreathToggle)
 public:
  zv::Ref<GunHanddle> holder;
  void SetHeld(bool held) {
    if (GunHanddle* h = holder.get()) h->HoldBreath(held ? 0 : 1);
  }
};

ZV_REGISTER(RigBreathToggle) {
  b.op("SetHeld", &RigBreathToggle::SetHeld);
  b.field("holder", &RigBreathToggle::holder);
}

namespace {

namespace ui = zv::ui;

// The bright streak a bullet is drawn as, of `scale` (its length along z).
void bulletStreak(World& w, GameObject& parent, const Vec3& scale) {
  GameObject& streak = w.create("Streak", &parent);
  streak.setLayer(layer::IgnoreRays);
  streak.transform().setLocalScale(scale);
  auto& mr = streak.addComponent<zv::MeshRenderer>(zv::meshes::box());
  mr.color = {1.0f, 0.85f, 0.4f};
  mr.castShadows = false;
}

// A vertical zoom slider a thumb can hold: a thin track with a mark at each
// level, a round handle, the label above and the magnification readout
// under it. The whole column takes the touch.
GameObject& zoomColumn(GameObject& canvas, const char* name, const char* sliderName, float lo, float hi, bool whole,
                       int levels, GunHanddle& holder) {
  constexpr float kHandle = 54.0f;
  GameObject& col = ui::group(canvas, name, ui::Layout::at(ui::anchor::topRight, {-228.0f, -150.0f}, {76.0f, 270.0f}));
  ui::text(col, "Label", ui::Layout::at(ui::anchor::top, {0.0f, 0.0f}, {120.0f, 28.0f}), "ZOOM", 22,
           zv::TextAnchor::MiddleCenter, zv::palette::text, true);
  GameObject& g = ui::group(col, sliderName, ui::Layout::fill({0.0f, 44.0f}, {0.0f, 32.0f}));
  zv::Image& hit = g.addComponent<zv::Image>();
  hit.color = zv::palette::clear;
  ui::panel(g, "Background", ui::Layout{{0.42f, 0.0f}, {0.58f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}},
            zv::palette::panelLight, 6.0f);
  GameObject& fillArea =
      ui::group(g, "Fill Area", ui::Layout{{0.42f, 0.0f}, {0.58f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}});
  zv::Image& fillImg = ui::image(fillArea, "Fill", ui::Layout::fill(), zv::Sprite::rounded(6.0f), zv::palette::accent);
  GameObject& slideArea = ui::group(g, "Handle Slide Area", ui::Layout::fill({0.0f, kHandle * 0.5f}, {0.0f, kHandle * 0.5f}));
  // One mark a level, where the handle stands at that level.
  GameObject& marks = ui::group(slideArea, "Marks", ui::Layout::fill());
  for (int i = 0; i < levels; ++i) {
    const float t = levels > 1 ? (whole ? static_cast<float>(i) / static_cast<float>(levels - 1)
                                        : (ZoomReadout::bandValue(i) - lo) / (hi - lo))
                               : 0.5f;
    zv::Image& m = ui::image(marks, "Mark" + std::to_string(i),
                             ui::Layout{{0.5f, t}, {0.5f, t}, {0.5f, 0.5f}, {0.0f, 0.0f}, {40.0f, 4.0f}},
                             zv::Sprite::of(zv::SpriteShape::Rect), zv::palette::text.withAlpha(0.7f));
    m.raycastTarget = false;
  }
  zv::Image& handleImg = ui::image(slideArea, "Handle",
                                   ui::Layout{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {-(76.0f - kHandle), kHandle}},
                                   zv::Sprite::of(zv::SpriteShape::Circle), zv::palette::text);
  ui::image(handleImg.gameObject(), "Dot", ui::Layout::at(ui::anchor::center, {0.0f, 0.0f}, {18.0f, 18.0f}),
            zv::Sprite::of(zv::SpriteShape::Circle), zv::palette::accent)
      .raycastTarget = false;
  zv::Slider& sl = g.addComponent<zv::Slider>();
  sl.minValue = lo;
  sl.maxValue = hi;
  sl.wholeNumbers = whole;
  sl.value = lo;
  sl.fillRect = fillImg.getComponent<zv::RectTransform>();
  sl.handleRect = handleImg.getComponent<zv::RectTransform>();
  sl.targetGraphic = &handleImg;
  sl.direction = zv::SliderDirection::BottomToTop;
  zv::Text& readout = ui::text(col, "Magnification", ui::Layout::at(ui::anchor::bottom, {0.0f, 0.0f}, {120.0f, 30.0f}),
                               "", 26, zv::TextAnchor::MiddleCenter, zv::palette::gold, true);
  auto& r = col.addComponent<ZoomReadout>();
  r.mSlider = &sl;
  r.mGunHanddle = &holder;
  r.mText = &readout;
  r.stepper = whole;
  return col;
}

void setLayerAll(GameObject& g, int layer) {
  g.setLayer(layer);
  for (GameObject* c : g.children()) setLayerAll(*c, layer);
}

zv::PrefabRef emitterPrefab(const char* name, zv::ParticlePreset preset, float scale, int layer) {
  return zv::makePrefab(name, [=](World& w) -> GameObject& {
    GameObject& g = w.create(name);
    g.setLayer(layer);
    auto& e = g.addComponent<zv::ParticleEmitter>();
    e.preset = preset;
    e.scale = scale;
    return g;
  });
}

}  // namespace

zv::PrefabRef bulletPrefab(int rifle) {
  static zv::PrefabRef made[zv::kRifleCount];
  const int i = rifle < 0 ? 0 : (rifle > zv::kRifleCount - 1 ? zv::kRifleCount - 1 : rifle);
  if (made[i]) return made[i];
  const int damage = zv::rifle(i).damage;
  const float muzzleVelocity = zv::rifle(i).muzzleVelocity;
  made[i] = zv::makePrefab("Bullet", [damage, muzzleVelocity](World& w) -> GameObject& {
    GameObject& g = w.create("Bullet");
    g.setTag(std::string(tags::Bullet));
    // Its own rays never see it, nor other bullets in flight.
    g.setLayer(layer::IgnoreRays);
    auto& col = g.addComponent<zv::SphereCollider>();
    col.setRadius(0.05f);
    col.setIsTrigger(true);
    auto& rb = g.addComponent<zv::Rigidbody>();
    rb.useGravity = false;
    rb.collisionDetection = zv::CollisionDetection::Continuous;
    g.addComponent<Bullet>();
    auto& b = g.addComponent<AS_Bullet>();
    b.Damage = damage;
    b.MuzzleVelocity = muzzleVelocity;
    b.ParticleHit = impactPrefab();
    b.PersonHit = bloodPuffPrefab();
    b.HitForce = 30;
    // A short bright streak to follow with the eye and the action camera.
    bulletStreak(w, g, {0.03f, 0.03f, 0.9f});
    return g;
  });
  return made[i];
}

zv::PrefabRef shellPrefab() {
  static zv::PrefabRef made = zv::makePrefab("Shell", [](World& w) -> GameObject& {
    GameObject& g = w.create("Shell");
    g.setLayer(layer::Rifle);
    auto& c = g.addComponent<zv::CapsuleCollider>();
    c.setRadius(0.007f);
    c.setHeight(0.06f);
    c.setDirection(2);
    auto& rb = g.addComponent<zv::Rigidbody>();
    rb.mass = 0.02f;
    GameObject& look = w.create("Case", &g);
    look.setLayer(layer::Rifle);
    look.transform().setLocalEulerAngles({90.0f, 0.0f, 0.0f});
    look.transform().setLocalScale({0.014f, 0.06f, 0.014f});
    auto& mr = look.addComponent<zv::MeshRenderer>(zv::meshes::cylinder());
    mr.color = {0.85f, 0.66f, 0.25f};
    mr.castShadows = false;
    return g;
  });
  return made;
}

zv::PrefabRef muzzleFlashPrefab() {
  static zv::PrefabRef made = emitterPrefab("MuzzleFlash", zv::ParticlePreset::MuzzleFlash, 0.6f, layer::Rifle);
  return made;
}

zv::PrefabRef impactPrefab() {
  static zv::PrefabRef made = emitterPrefab("Impact", zv::ParticlePreset::ImpactDust, 0.8f, 0);
  return made;
}

zv::PrefabRef bloodPuffPrefab() {
  static zv::PrefabRef made = emitterPrefab("HitPuff", zv::ParticlePreset::HitPuff, 0.8f, 0);
  return made;
}

namespace {

Gun& buildRifle(World& w, GameObject& rifleCam, int index) {
  const zv::Rifle& spec = zv::rifle(index);
  GameObject& r = spec.buildModel(w, &rifleCam);
  r.setName("Rifle" + std::to_string(index + 1));
  r.transform().setLocalPosition({0.3f, -0.32f, 0.75f});
  r.transform().setLocalEulerAngles({0.0f, -2.0f, 0.0f});
  setLayerAll(r, layer::Rifle);
  r.addComponent<zv::AudioSource>();
  Gun& g = r.addComponent<Gun>();
  g.Bullets = bulletPrefab(index);
  g.Shell = shellPrefab();
  g.ShellSpawn = r.findDescendant("ShellSpawn");
  g.MuzzlePoint = r.findDescendant("Muzzle");
  g.MuzzleFX = muzzleFlashPrefab();
  g.FireRate = spec.fireRate;
  g.KickPower = spec.kick;
  g.CooldownTime = spec.cooldown;
  g.ZoomFOVLists = spec.zoomFov;
  g.Spread = spec.spread;
  g.CrosshairImg = zv::Sprite::of(zv::SpriteShape::Crosshair, {64.0f, 64.0f});
  g.SoundGunFire = zv::SynthClips::get("RifleShot");
  g.SoundBoltStart = zv::SynthClips::get("BoltStart");
  g.SoundBoltEnd = zv::SynthClips::get("BoltEnd");
  g.SoundReloadStart = zv::SynthClips::get("ReloadStart");
  g.SoundReloadEnd = zv::SynthClips::get("ReloadEnd");
  return g;
}

struct Controls {
  GameObject* scope = nullptr;
};

Controls buildControls(World& w, const RigSettings& s, GunHanddle& holder, FPSInputControllerMobile& touch) {
  Controls out;
  GameObject* canvas = s.canvas;
  if (!canvas) canvas = &screenLayer(w, "RigCanvas", 0);

  // The scope picture comes first so every control draws over it.
  zv::Image& scope = ui::image(*canvas, "ScopeOverlay", ui::Layout::fill(),
                               zv::Sprite::of(zv::SpriteShape::ScopeMask), zv::Color(0.02f, 0.02f, 0.02f, 1.0f));
  scope.raycastTarget = false;
  out.scope = &scope.gameObject();
  out.scope->setActive(false);

  zv::Button* fire = s.fireButton;
  if (!fire) {
    zv::Image& img = ui::image(*canvas, "ShootButton", ui::Layout::at(ui::anchor::bottomRight, {-40, 40}, {190, 190}),
                               zv::Sprite::of(zv::SpriteShape::Circle), zv::palette::accent.withAlpha(0.9f));
    fire = &img.gameObject().addComponent<zv::Button>();
    ui::text(img.gameObject(), "Text", ui::Layout::fill(), "FIRE", 40, zv::TextAnchor::MiddleCenter,
             zv::palette::text, true);
  }
  fire->bind(touch, "shoot");

  zv::Button& zoom = ui::button(*canvas, "ZoomButton", ui::Layout::at(ui::anchor::bottomRight, {-250, 60}, {150, 90}),
                                "SCOPE", zv::palette::panel, 28);
  zoom.bind(touch, "zoom");

  auto& breath = ui::toggle(*canvas, "BreathToggle", ui::Layout::at(ui::anchor::bottomRight, {-250, 170}, {170, 50}),
                            "BREATH", false);
  auto& hold = breath.gameObject().addComponent<RigBreathToggle>();
  hold.holder = &holder;
  breath.bind(hold, "SetHeld");

  // Zoom: the band slider 0..120 and the stepper 0..5; the selector shows one.
  // Both stand right of the scope picture and left of the mini-map, between
  // the map's top and the breath button, at every aspect.
  const int levels = static_cast<int>(holder.Guns.empty() || !holder.Guns[0] ? 6 : holder.Guns[0]->ZoomFOVLists.size());
  GameObject& sliding = zoomColumn(*canvas, "ZoomSliding", "ZoomSlider", 0.0f, 120.0f, false, levels, holder);
  zv::Slider& band = *sliding.findChild("ZoomSlider")->getComponent<zv::Slider>();
  auto& bandCtl = sliding.addComponent<ZoomSlider>();
  bandCtl.mSlider = &band;
  bandCtl.mGunHanddle = &holder;
  band.bind(bandCtl, "onSlide");

  GameObject& stepping = zoomColumn(*canvas, "ZoomSteping", "ZoomStepper", 0.0f, 5.0f, true, levels, holder);
  zv::Slider& step = *stepping.findChild("ZoomStepper")->getComponent<zv::Slider>();
  auto& stepCtl = stepping.addComponent<ZoomSliderStepper>();
  stepCtl.mSlider = &step;
  stepCtl.mGunHanddle = &holder;
  step.bind(stepCtl, "onSlide");

  auto& selector = canvas->addComponent<SliderSelector>();
  selector.sliderType = sliders::Slide;
  selector.sliderSliding = &sliding;
  selector.sliderSteping = &stepping;

  // A left-handed player has the fire, scope, breath and zoom controls on the
  // left and aims with the right thumb.
  auto& handed = canvas->addComponent<HandedLayout>();
  handed.pad = &touch;
  for (GameObject* g : {&fire->gameObject(), &zoom.gameObject(), &breath.gameObject(), &sliding, &stepping})
    if (auto* rt = g->getComponent<zv::RectTransform>()) handed.mirrored.emplace_back(rt);

  // At a desk the mouse buttons fire and raise the scope and LeftShift
  // steadies the aim: the touch buttons would only cover the view.
  if (ControlSelector::desktopControls) {
    fire->gameObject().setActive(false);
    zoom.gameObject().setActive(false);
    breath.gameObject().setActive(false);
  }
  return out;
}

}  // namespace

GameObject& buildPlayerRig(World& w, const RigSettings& s) {
  World::BuildScope scope(w);
  GameObject& rig = w.create("Player");
  rig.setTag(std::string(tags::Player));
  rig.transform().setPosition(s.position);

  GameObject& head = w.create("Head", &rig);
  head.transform().setLocalPosition({0.0f, s.eyeHeight, 0.0f});
  head.transform().setLocalEulerAngles({0.0f, s.yaw, 0.0f});

  GameObject& eye = w.create("Main Camera", &head);
  eye.setTag(std::string(tags::MainCamera));
  auto& cam = eye.addComponent<zv::Camera>();
  cam.fieldOfView = 60.0f;
  cam.cullingMask = layer::allBut(layer::Rifle);
  eye.addComponent<zv::AudioListener>();

  // The rifle in the hands: its own camera, clearing depth only, so it never
  // sinks into a wall and keeps its size while the scope narrows the view.
  GameObject& rifleCamObj = w.create("Rifle Camera", &eye);
  auto& rifleCam = rifleCamObj.addComponent<zv::Camera>();
  rifleCam.depth = 1.0f;
  rifleCam.fieldOfView = 55.0f;
  rifleCam.nearClip = 0.05f;
  rifleCam.farClip = 30.0f;
  rifleCam.clearFlags = zv::CameraClear::DepthOnly;
  rifleCam.cullingMask = layer::bit(layer::Rifle);

  rig.addComponent<CharacterMotor>();
  auto& look = rig.addComponent<FPSController>();
  look.FPSCamera = &cam;
  look.FPSmain = &head;
  look.GunView = &rifleCam;
  // A drag moves the view about as far as the finger moved over the picture,
  // at the hip and through every zoom level alike (the rifle scales the
  // zoomed sensitivity with the field of view). The mouse's axes come in
  // tenths of a pixel, so the desk controls get a larger factor.
  const float sens = ControlSelector::desktopControls ? 0.8f : 0.15f;
  look.sensitivityX = look.sensitivityY = sens;

  auto& holder = rig.addComponent<GunHanddle>();
  holder.FPScamera = &cam;
  for (int i = 0; i < zv::kRifleCount; ++i) holder.Guns.emplace_back(&buildRifle(w, rifleCamObj, i));

  auto& pc = rig.addComponent<FPSInputController>();
  auto& touch = rig.addComponent<FPSInputControllerMobile>();
  touch.aimOffset = {0.0f, 0.0f};
  touch.aimSize = {0.7f, 0.8f};
  touch.touchAim.Position = TouchPosition::MiddleLeft;
  // The pad stays invisible: a knob half its width would hide the view.
  auto& selector = rig.addComponent<ControlSelector>();
  selector.m_PcControl = &pc;
  selector.m_MobileControl = &touch;

  if (s.controls) {
    Controls c = buildControls(w, s, holder, touch);
    for (auto& g : holder.Guns)
      if (Gun* gun = g.get()) gun->zcoom = c.scope;
  }
  return rig;
}

GameObject& buildShotFeedback(World& world, GameObject* actionCamera, const std::vector<GameObject*>& covers,
                              bool killCamera) {
  World::BuildScope scope(world);
  GameObject& g = world.create("ShotFeedback");
  auto* actionCam = actionCamera ? actionCamera->getComponent<zv::ActionCamera>() : nullptr;
  ShotTracer& tracer = g.addComponent<ShotTracer>();
  tracer.actionCamera = actionCam;
  HitFeedback& hits = g.addComponent<HitFeedback>();
  hits.tracer = &tracer;
  hits.actionCamera = actionCam;
  hits.surfaceSound = zv::SynthClips::get("BulletImpact");
  hits.bodySound = zv::SynthClips::get("BulletHit");
  for (GameObject* card : covers)
    if (card) hits.covers.emplace_back(card);
  if (!killCamera) return g;
  KillCamera& kill = g.addComponent<KillCamera>();
  kill.camera = actionCam;
  kill.feedback = &hits;
  // The bullet seen in the replay: the real one has gone by then.
  GameObject& look = world.create("ReplayedBullet", &g);
  look.setLayer(layer::IgnoreRays);
  // Seen from a metre behind, thinner than the flying bullet's own streak.
  bulletStreak(world, look, {0.012f, 0.012f, 0.7f});
  kill.bulletLook = &look;
  return g;
}
