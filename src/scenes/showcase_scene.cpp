// The showcase: one street of the city with its cars, people and rifles,
// every particle effect, a bullet tracer, the rifle drawn by its own camera
// over the world, a top-down mini-map and every UI widget. Screenshots of the
// renderer and the UI come from here (`--scene showcase`).
#include <string>
#include <vector>

#include "assets/game_sounds.hpp"
#include "assets/humanoid.hpp"
#include "assets/rifles.hpp"
#include "core/game_keys.hpp"
#include "core/game_layers.hpp"
#include "scenes/screen_layer.hpp"
#include "platform/anim/animator.hpp"
#include "platform/engine/engine.hpp"
#include "platform/audio/audio.hpp"
#include "platform/object/register.hpp"
#include "platform/object/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/line_renderer.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_emitter.hpp"
#include "platform/render/render_system.hpp"
#include "platform/scene/scene_manager.hpp"
#include "scenes/scene_list.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/ui_factory.hpp"

using zv::GameObject;
using zv::MeshBuilder;
using zv::MeshRef;
using zv::Vec3;
using zv::Vec4;
using zv::World;

// Turns its object about y at a steady rate (the rifles on their stands).
class ShowcaseTurntable : public zv::Component {
  // The turn is scaled by the frame time, so at 25 degrees a second a full circle takes 14.4
  // seconds at any frame rate.
  ZV_COMPONENT(ShowcaseTurntable)
 public:
  float degreesPerSecond = 25.0f;
  void update() override {
    transform().rotate(Vec3(0.0f, degreesPerSecond * zv::gameTime().deltaTime(), 0.0f), true);
  }
};

// Shows what a camera drew into its texture in a raw image (the mini-map).
class ShowcaseTextureView : public zv::Component {
  ZV_COMPONENT(ShowcaseTextureView)
 public:
  zv::RenderTextureRef texture;
  // The handle is fetched again each frame, so the image follows the texture if its handle
  // changes. Without a RawImage on the same object, or with no texture set, the update does
  // nothing.
  void update() override {
    if (auto* raw = getComponent<zv::RawImage>(); raw && texture)
      raw->texture = static_cast<unsigned>(texture->nativeHandle());
  }
};

// Shows and hides one object from a toggle (the sound board).
class ShowcasePanelSwitch : public zv::Component {
  ZV_COMPONENT(ShowcasePanelSwitch)
 public:
  zv::Ref<zv::GameObject> panel;
  // Reached by name from a toggle's value event. The reference is resolved on each call, and an
  // empty one makes the call do nothing.
  void SetShown(bool on) {
    if (auto* p = panel.get()) p->setActive(on);
  }
};

ZV_REGISTER(ShowcaseTurntable) { b.field("degreesPerSecond", &ShowcaseTurntable::degreesPerSecond); }
// The texture is not registered as a field: buildViews assigns it in code.
ZV_REGISTER(ShowcaseTextureView) {}
ZV_REGISTER(ShowcasePanelSwitch) {
  // buildViews binds to this exact string, so a new name here has to be changed there too.
  b.op("SetShown", &ShowcasePanelSwitch::SetShown);
  b.field("panel", &ShowcasePanelSwitch::panel);
}

namespace {

// Walks the whole subtree, but only as it stands at the time of the call. An object attached later
// keeps its own layer, which is why the muzzle flash is given the rifle's layer separately.
void setLayerAll(GameObject& g, int layer) {
  g.setLayer(layer);
  for (GameObject* c : g.children()) setLayerAll(*c, layer);
}

// Splits 0xRRGGBB into channels from 0 to 1: 0x3f9b4a gives 63/255, 155/255 and 74/255, about
// 0.25, 0.61 and 0.29.
Vec3 col(unsigned hex) {
  return {static_cast<float>((hex >> 16) & 0xff) / 255.0f, static_cast<float>((hex >> 8) & 0xff) / 255.0f,
          static_cast<float>(hex & 0xff) / 255.0f};
}

// Filled by position in the tables below, so the order of the fields matters. The flags and the
// pattern have defaults and may be left off the end of a row, but setting a later one means
// spelling out those before it.
struct Figure {
  const char* name;
  Vec3 pos;
  float yaw;
  unsigned shirt, trousers, skin, hair;
  const char* trigger;
  bool backpack = false, briefcase = false, cap = false;
  zv::ShirtPattern pattern = zv::ShirtPattern::Plain;
};

// Places the figure at the world's root and fires one animator trigger to choose its pose. A body
// without an Animator is still placed, only without the trigger.
GameObject& person(World& w, const Figure& f) {
  zv::HumanoidLook look;
  look.name = f.name;
  look.shirt = col(f.shirt);
  look.trousers = col(f.trousers);
  look.skin = col(f.skin);
  look.hair = col(f.hair);
  look.backpack = f.backpack;
  look.briefcase = f.briefcase;
  look.cap = f.cap;
  look.pattern = f.pattern;
  GameObject& g = zv::buildHumanoid(w, look);
  g.transform().setLocalPosition(f.pos);
  g.transform().setLocalEulerAngles({0.0f, f.yaw, 0.0f});
  if (auto* a = g.getComponent<zv::Animator>()) a->setTrigger(f.trigger);
  return g;
}

// Splits the colour as col does and adds an alpha of 1, the form MeshBuilder takes; box drops the
// alpha again.
Vec4 rgb(unsigned hex) {
  return {static_cast<float>((hex >> 16) & 0xff) / 255.0f, static_cast<float>((hex >> 8) & 0xff) / 255.0f,
          static_cast<float>(hex & 0xff) / 255.0f, 1.0f};
}

// A hatchback or saloon, 4.2 long, facing +z, wheels on the ground.
MeshRef carMesh(unsigned paint) {
  // Each shape is preceded by its own colour and place. The paint goes into the mesh itself, so
  // every call builds a new mesh, even for a paint used before.
  MeshBuilder b;
  Vec4 body = rgb(paint), glass = rgb(0x1d2733), dark = rgb(0x141414), trim = rgb(0x9aa0a6);
  b.color(body).place({0, 0.62f, 0}).bevelBox({1.8f, 0.55f, 4.2f}, 0.14f);
  b.color(glass).place({0, 1.08f, -0.25f}).bevelBox({1.58f, 0.5f, 2.1f}, 0.12f);
  b.color(body).place({0, 1.35f, -0.3f}).bevelBox({1.5f, 0.07f, 1.7f}, 0.03f);
  // The bumpers are 1.84 wide against a body of 1.8, so they stand out 0.02 on each side instead
  // of sharing a face with it.
  b.color(trim).place({0, 0.45f, 2.1f}).box({1.84f, 0.16f, 0.08f});
  b.color(trim).place({0, 0.45f, -2.1f}).box({1.84f, 0.16f, 0.08f});
  for (float side : {-1.0f, 1.0f}) {
    b.color(rgb(0xfff3c4)).place({0.62f * side, 0.72f, 2.1f}).box({0.34f, 0.12f, 0.04f});
    b.color(rgb(0xb3191f)).place({0.66f * side, 0.74f, -2.1f}).box({0.3f, 0.12f, 0.04f});
    for (float end : {-1.35f, 1.3f}) {
      // The quarter turn about z lays the cylinder's axis along x. With its centre at 0.34 and a
      // radius of 0.34 the tyre touches y = 0. It reaches out to 0.8 + 0.13 = 0.93, just where the
      // thin hub disc begins.
      b.color(dark).place({0.8f * side, 0.34f, end}, {0, 0, 90}).cylinder(0.34f, 0.26f, 12);
      b.color(trim).place({0.94f * side, 0.34f, end}, {0, 0, 90}).cylinder(0.18f, 0.02f, 10);
    }
  }
  return b.build("car");
}

// The mesh reference can be shared by many objects, since place, turn and size belong to the
// object. With no parent given, the object stands at the world's root and pos is a world position.
GameObject& meshObject(World& w, const std::string& name, MeshRef mesh, Vec3 pos, Vec3 euler = {},
                       Vec3 scale = Vec3(1.0f), GameObject* parent = nullptr) {
  GameObject& g = w.create(name, parent);
  g.transform().setLocalPosition(pos);
  g.transform().setLocalEulerAngles(euler);
  g.transform().setLocalScale(scale);
  g.addComponent<zv::MeshRenderer>(std::move(mesh));
  return g;
}

// The size becomes the object's scale and pos is the centre of the box, so one standing on the
// ground needs y at half its height: the rifle stands are 1.1 high and sit at 0.55. The renderer
// is returned so that callers can go on to set its shadows, surface and windows.
zv::MeshRenderer& box(World& w, const std::string& name, Vec3 pos, Vec3 size, unsigned color,
                      GameObject* parent = nullptr) {
  GameObject& g = meshObject(w, name, zv::meshes::box(), pos, {}, size, parent);
  auto& r = *g.getComponent<zv::MeshRenderer>();
  r.color = Vec3(rgb(color));
  return r;
}

// The flat layers have their tops at different heights so that they don't fight for depth: ground
// 0, road 0.02, paint 0.035, pavement 0.16 and kerb 0.18.
void buildStreet(World& w) {
  GameObject& city = w.create("City");
  // Ground, road, kerbs and markings.
  box(w, "Ground", {0, -0.05f, 400}, {2000, 0.1f, 2000}, 0x5d6b4f, &city).castShadows = false;
  box(w, "Road", {0, 0.01f, 300}, {16, 0.02f, 700}, 0x3b3e42, &city).castShadows = false;
  // The road ends at 8 from the middle and the pavement runs from 8 to 15. The kerb, 7.95 to 8.15,
  // covers the seam between them.
  for (float side : {-1.0f, 1.0f}) {
    box(w, "Pavement", {side * 11.5f, 0.08f, 300}, {7, 0.16f, 700}, 0x9c9890, &city).castShadows = false;
    box(w, "Kerb", {side * 8.05f, 0.09f, 300}, {0.2f, 0.18f, 700}, 0xc8c4bb, &city).castShadows = false;
  }
  for (int i = 0; i < 70; ++i)
    box(w, "Marking", {0, 0.025f, 2.0f + 10.0f * static_cast<float>(i)}, {0.18f, 0.02f, 4.0f}, 0xe8e4d8, &city)
        .castShadows = false;
  // Eight bars 0.8 wide at a pitch of 1.7 leave gaps of 0.9 and span -6.4 to 6.3, inside the 16
  // wide road.
  for (int i = 0; i < 8; ++i)
    box(w, "Crossing", {-6.0f + 1.7f * static_cast<float>(i), 0.025f, 6.0f}, {0.8f, 0.02f, 3.0f}, 0xe8e4d8, &city)
        .castShadows = false;

  // Blocks of buildings on both sides; the same box mesh, so they draw together.
  const unsigned facades[] = {0xc9b79c, 0xa9574a, 0x8f9aa3, 0xd8cfc0, 0x7d6a5a, 0xb8a27e, 0x9a9e8e, 0xcfc3a8};
  // The fixed seed gives the same street on every run, so screenshots can be compared. The draws
  // are taken in sequence, and one added or removed anywhere in the loop changes everything built
  // after it, including the far side of the street.
  zv::Random rng(7);
  for (float side : {-1.0f, 1.0f}) {
    float z = 12.0f;
    int n = 0;
    // z is the near edge of the next building, not its centre, so the last one may reach past 560
    // by up to its depth.
    while (z < 560.0f) {
      float depth = rng.range(14.0f, 26.0f);
      float width = rng.range(14.0f, 22.0f);
      // Buildings that start before z = 40 are kept low, 7.2 to 27.6 instead of 12 to 46.
      float height = rng.range(12.0f, 46.0f) * (z < 40.0f ? 0.6f : 1.0f);
      // Keeps the street wall at 15, the pavement's outer edge, whatever the width: a building 20
      // wide is centred at 25 and reaches from 15 to 35.
      float x = side * (15.0f + width * 0.5f);
      Vec3 c(x, height * 0.5f, z + depth * 0.5f);
      auto& b = box(w, "Building", c, {width, height, depth}, facades[(n++) % 8], &city);
      b.surface = zv::Surface::Windows;
      b.windowSpacing = {rng.range(2.6f, 3.6f), rng.range(3.0f, 3.6f)};
      b.windowsLit = rng.range(0.1f, 0.35f);
      // Rooftop clutter: an air-conditioning box and a water tank.
      box(w, "RoofUnit", {x + rng.range(-3.0f, 3.0f), height + 0.7f, c.z + rng.range(-3.0f, 3.0f)},
          {2.4f, 1.4f, 1.8f}, 0x7f8489, &city);
      // Subtracting side * 3 moves the tank towards the street on either side.
      GameObject& tank = meshObject(w, "WaterTank", zv::meshes::cylinder(),
                                    {x - side * 3.0f, height + 1.3f, c.z + 2.0f}, {}, {2.2f, 1.3f, 2.2f}, &city);
      tank.getComponent<zv::MeshRenderer>()->color = Vec3(rgb(0x6a5d52));
      // n has already been counted up above, so the 12 wide side street follows the third, sixth,
      // ninth building and so on. No random number is drawn for those gaps.
      z += depth + (n % 3 == 0 ? 12.0f : rng.range(1.0f, 3.0f));
    }
  }
  // Street lamps and trees along the pavements.
  MeshBuilder lamp;
  // The mesh is built once and shared by all 48 lamps. Its arm points along +z, which the yaw
  // given to each lamp relies on.
  lamp.color(rgb(0x2f3338)).place({0, 3.0f, 0}).cylinder(0.08f, 6.0f, 8);
  lamp.color(rgb(0x2f3338)).place({0, 5.95f, 0.6f}).box({0.12f, 0.1f, 1.3f});
  lamp.color(rgb(0xf7eac5)).place({0, 5.85f, 1.2f}).box({0.3f, 0.08f, 0.5f});
  MeshRef lampMesh = lamp.build("lamp");
  MeshBuilder tree;
  tree.color(rgb(0x5a4331)).place({0, 1.2f, 0}).cylinder(0.15f, 2.4f, 7);
  tree.color(rgb(0x3f6b35)).place({0, 3.2f, 0}, {0, 0, 0}, {1.0f, 1.2f, 1.0f}).sphere(1.5f, 9, 6);
  tree.color(rgb(0x4f7d3e)).place({0.5f, 3.9f, 0.3f}).sphere(0.9f, 8, 5);
  MeshRef treeMesh = tree.build("tree");
  // Lamps stand every 22 units from z = 8 to 514, with each tree 11 units further on, halfway to
  // the next lamp.
  for (int i = 0; i < 24; ++i) {
    float z = 8.0f + 22.0f * static_cast<float>(i);
    for (float side : {-1.0f, 1.0f}) {
      // The yaw swings the arm from +z to the road: on the right, -90 turns it to -x, which puts
      // the lamp head at 8.6 - 1.2 = 7.4, above the roadway.
      meshObject(w, "Lamp", lampMesh, {side * 8.6f, 0.15f, z}, {0, side > 0 ? -90.0f : 90.0f, 0}, Vec3(1.0f), &city);
      // Stepping the yaw by 37 degrees shows the one shared tree mesh from a different side each
      // time.
      meshObject(w, "Tree", treeMesh, {side * 12.5f, 0.15f, z + 11.0f}, {0, 37.0f * static_cast<float>(i), 0},
                 Vec3(1.0f), &city);
    }
  }
}

void buildActors(World& w) {
  const unsigned paints[] = {0xc23b22, 0x2f5d8a, 0xe0e0dc, 0x2b2b2b, 0xd9a21b};
  // paint is an index into paints, not a colour. Cars at negative x are turned by 180 degrees and
  // face the main camera; those at positive x face away from it.
  struct CarAt { Vec3 pos; float yaw; int paint; };
  const CarAt cars[] = {{{-3.6f, 0, 16}, 180, 0}, {{3.6f, 0, 24}, 0, 1}, {{-3.6f, 0, 42}, 180, 2},
                        {{3.4f, 0, 58}, 0, 3}, {{-3.6f, 0, 90}, 180, 4}};
  for (const CarAt& c : cars) meshObject(w, "Car", carMesh(paints[c.paint]), c.pos, {0, c.yaw, 0});

  // The y of 0.16 is the top of the pavement. After the trigger come backpack, briefcase, cap and
  // pattern, so the guards need two false values before their cap. Names may repeat, as Guard
  // does.
  const Figure people[] = {
      {"Texting", {-9.0f, 0.16f, 11.0f}, 160, 0x3a7bd5, 0x23262d, 0xd9a47e, 0x2a1c14, "text"},
      {"GreenShirt", {-10.2f, 0.16f, 13.5f}, 20, 0x3f9b4a, 0x3b3226, 0xb98462, 0x1c140e, "idle2"},
      {"RedBackpack", {9.5f, 0.16f, 12.0f}, 200, 0xd8d4c8, 0x2d3a5a, 0xe3b58f, 0x6b4a2a, "scaredlook", true},
      {"Briefcase", {8.8f, 0.16f, 15.5f}, 230, 0x8a8f96, 0x2b2f38, 0xc99670, 0x3a2a1a, "talk", false, true},
      {"Vip", {10.8f, 0.16f, 19.0f}, 250, 0x24272d, 0x24272d, 0xc99670, 0x111111, "talk"},
      {"Guard", {9.6f, 0.16f, 20.2f}, 230, 0x1d1f22, 0x1d1f22, 0x8d5d3e, 0x0c0c0c, "idle", false, false, true},
      {"Guard", {11.9f, 0.16f, 20.0f}, 260, 0x1d1f22, 0x1d1f22, 0x8d5d3e, 0x0c0c0c, "idle", false, false, true},
      {"Fan", {-10.8f, 0.16f, 17.5f}, 120, 0xd9a21b, 0x3b3226, 0xe3b58f, 0x6b4a2a, "applause", false, false, false,
       zv::ShirtPattern::Stripes},
      {"Walker", {-9.4f, 0.16f, 24.0f}, 180, 0xa9574a, 0x23262d, 0x8d5d3e, 0x0c0c0c, "walk", false, false, false,
       zv::ShirtPattern::Chevron},
  };
  for (const Figure& f : people) person(w, f);

  // The three rifles of the shop on turning stands.
  for (int i = 0; i < 3; ++i) {
    // The three stands are at x = -2.6, -1.3 and 0.
    float x = -2.6f + 1.3f * static_cast<float>(i);
    auto& stand = box(w, "Stand", {x, 0.55f, 5.5f}, {0.5f, 1.1f, 0.5f}, 0x444a52);
    stand.gameObject().transform().setLocalPosition({x, 0.55f, 5.5f});
    GameObject& r = zv::rifle(i).buildModel(w);
    // The stand's top is at 1.1, so the model's origin hangs 0.25 above it.
    r.transform().setLocalPosition({x, 1.35f, 5.5f});
    r.transform().setLocalEulerAngles({0.0f, 90.0f * static_cast<float>(i), 0.0f});
    r.transform().setLocalScale(Vec3(1.9f));
    // Speeds of 20, 30 and 40 degrees a second replace the default, so the rifles drift out of
    // step.
    r.addComponent<ShowcaseTurntable>().degreesPerSecond = 20.0f + 10.0f * static_cast<float>(i);
  }
}

// The position and angles are local to the parent when one is given. As the effect loops, every is
// the length of one cycle, after which it starts over. The layer decides which cameras draw it.
void emitter(World& w, const std::string& name, zv::ParticlePreset preset, Vec3 pos, Vec3 euler, float every,
             int layer = 0, GameObject* parent = nullptr, float scale = 1.0f) {
  zv::World::BuildScope scope(w);
  GameObject& g = w.create(name, parent);
  g.setLayer(layer);
  g.transform().setLocalPosition(pos);
  g.transform().setLocalEulerAngles(euler);
  auto& e = g.addComponent<zv::ParticleEmitter>();
  e.preset = preset;
  e.loop = true;
  e.duration = every;
  e.scale = scale;
}

void buildEffects(World& w) {
  emitter(w, "Explosion", zv::ParticlePreset::Explosion, {5.5f, 0.5f, 46.0f}, {}, 3.0f, 0, nullptr, 1.5f);
  // A positive pitch looks down, as the mini-map camera's 90 does, so -70 aims the sparks steeply
  // upwards.
  emitter(w, "Sparks", zv::ParticlePreset::Sparks, {-1.5f, 0.1f, 18.0f}, {-70, 0, 0}, 0.6f);
  // Sits 0.1 in front of the left-hand building line at x = -15; the yaw of 90 turns it out
  // towards the street.
  emitter(w, "ImpactDust", zv::ParticlePreset::ImpactDust, {-14.9f, 4.0f, 28.0f}, {0, 90, 0}, 1.2f);
  // Placed at chest height just in front of the figure named Vip.
  emitter(w, "HitPuff", zv::ParticlePreset::HitPuff, {10.9f, 1.4f, 18.6f}, {}, 0.9f);

  GameObject& tracer = w.create("Tracer");
  auto& line = tracer.addComponent<zv::LineRenderer>();
  line.points = {{0.6f, 4.3f, 1.0f}, {-1.5f, 2.5f, 60.0f}, {-2.0f, 1.8f, 120.0f}};
  line.width = 0.04f;
  line.color = {1.0f, 0.86f, 0.45f};
  line.alpha = 0.7f;
}

// Creates the sun, three cameras and the UI. buildScopeView later looks up the main camera by its
// name, so that name has to stay as it is.
void buildViews(World& w) {
  zv::World::BuildScope scope(w);
  GameObject& sun = w.create("Sun");
  sun.transform().setLocalEulerAngles({38.0f, 25.0f, 0.0f});
  sun.addComponent<zv::Light>().intensity = 1.05f;

  GameObject& cam = w.create("Main Camera");
  cam.setTag(std::string(tags::MainCamera));
  cam.transform().setLocalPosition({0.0f, 4.2f, -4.0f});
  cam.transform().setLocalEulerAngles({6.0f, 0.0f, 0.0f});
  auto& main = cam.addComponent<zv::Camera>();
  cam.addComponent<zv::AudioListener>();
  main.fieldOfView = 60.0f;
  // Without this mask the held rifle would be drawn by the world camera as well as by its own.
  main.cullingMask = layer::allBut(layer::Rifle);

  // The rifle in the player's hands: its own camera, clearing depth only, so
  // it never sinks into a wall the player stands against.
  GameObject& rifleCam = w.create("Rifle Camera", &cam);
  auto& rc = rifleCam.addComponent<zv::Camera>();
  // The higher depth makes this camera draw after the main one, on top of the finished world. As a
  // child of the main camera it follows every turn, and the near plane of 0.05 leaves room for a
  // rifle only 1.3 away.
  rc.depth = 1.0f;
  rc.fieldOfView = 50.0f;
  rc.nearClip = 0.05f;
  rc.farClip = 20.0f;
  rc.clearFlags = zv::CameraClear::DepthOnly;
  rc.cullingMask = layer::bit(layer::Rifle);
  GameObject& held = zv::rifle(1).buildModel(w, &rifleCam);
  held.setName("Held Rifle");
  held.transform().setLocalPosition({0.36f, -0.36f, 1.3f});
  held.transform().setLocalEulerAngles({-1.5f, -4.0f, 0.0f});
  // All parts of the model have to change layer, since the rifle camera draws nothing else and any
  // part left behind would appear in the world view instead.
  setLayerAll(held, layer::Rifle);
  // When the model has a Muzzle part, the flash sits on it with no offset. Otherwise it hangs from
  // the model's root, at a fixed point 1.05 ahead.
  GameObject* muzzle = held.findDescendant("Muzzle");
  emitter(w, "MuzzleFlash", zv::ParticlePreset::MuzzleFlash, muzzle ? Vec3(0.0f) : Vec3(0.0f, 0.04f, 1.05f), {}, 0.7f,
          layer::Rifle, muzzle ? muzzle : &held, 0.6f);

  // The mini-map: a top-down camera into a texture shown in a round image.
  auto minimap = std::make_shared<zv::RenderTexture>(256, 256);
  GameObject& mapCam = w.create("MiniMap Camera");
  // Looks straight down from 300, far above the tallest roof at 46. The far plane of 400 set below
  // still reaches the ground.
  mapCam.transform().setLocalPosition({0.0f, 300.0f, 40.0f});
  mapCam.transform().setLocalEulerAngles({90.0f, 0.0f, 0.0f});
  auto& mc = mapCam.addComponent<zv::Camera>();
  mc.orthographic = true;
  mc.orthographicSize = 60.0f;
  mc.clearFlags = zv::CameraClear::SolidColor;
  mc.backgroundColor = {0.25f, 0.3f, 0.25f};
  mc.cullingMask = layer::allBut(layer::Rifle);
  mc.targetTexture = minimap;
  mc.farClip = 400.0f;

  namespace ui = zv::ui;
  GameObject& canvas = screenLayer(w, "ShowcaseCanvas", 0);
  GameObject& map = w.create("MiniMapCircle", &canvas);
  ui::Layout::at(ui::anchor::topRight, {-24, -24}, {190, 190}).applyTo(map.addComponent<zv::RectTransform>());
  auto& raw = map.addComponent<zv::RawImage>();
  raw.circular = true;
  // The map camera draws into the texture and this component passes its handle to the RawImage
  // beside it, so both must hold the same texture object.
  map.addComponent<ShowcaseTextureView>().texture = minimap;

  ui::text(canvas, "Title", ui::Layout::at(ui::anchor::topLeft, {24, -60}, {560, 48}), "Zarvenko - showcase", 34,
           zv::TextAnchor::MiddleLeft, zv::palette::text, true);
  GameObject& panel = ui::panel(canvas, "Widgets", ui::Layout::at(ui::anchor::left, {24, 30}, {330, 420}));
  ui::text(panel, "Label", ui::Layout::at(ui::anchor::top, {0, -34}, {300, 36}), "Scope zoom", 26);
  ui::slider(panel, "Zoom", ui::Layout::at(ui::anchor::top, {0, -80}, {280, 36}), 1.0f, 4.0f, 2.0f, true);
  ui::toggle(panel, "Music", ui::Layout::at(ui::anchor::top, {-40, -140}, {200, 44}), "Music", true);
  ui::energyRow(panel, "Energy", ui::Layout::at(ui::anchor::top, {0, -196}, {280, 40}));
  ui::button(panel, "Buy", ui::Layout::at(ui::anchor::bottom, {-72, 48}, {130, 56}), "Buy", zv::palette::success, 26);
  ui::button(panel, "Quit", ui::Layout::at(ui::anchor::bottom, {72, 48}, {130, 56}), "Quit", zv::palette::danger, 26);
  // A button for every synthesised sound, on a board the toggle opens.
  GameObject& speaker = w.create("Speaker");
  auto& source = speaker.addComponent<zv::AudioSource>();
  const auto& names = zv::SynthClips::names();
  // Rounds up to whole rows of three: 6 names give 2 rows, 7 give 3.
  int rows = (static_cast<int>(names.size()) + 2) / 3;
  // The height follows the rows: for 3 rows it is 226, while the last button starts at 176 and
  // ends at 220, leaving 6 units below it.
  GameObject& board = ui::panel(canvas, "SoundBoard",
                                ui::Layout::at(ui::anchor::center, {180, 20}, {600, 70.0f + 52.0f * static_cast<float>(rows)}));
  ui::text(board, "Label", ui::Layout::at(ui::anchor::top, {0, -28}, {560, 32}), "Sounds", 24, zv::TextAnchor::MiddleCenter,
           zv::palette::text, true);
  for (size_t i = 0; i < names.size(); ++i) {
    // The remainder picks the column and the quotient the row: i = 4 lands at x = 0, y = -124.
    // Buttons 180 wide at a pitch of 190 leave gaps of 10.
    float x = -190.0f + 190.0f * static_cast<float>(i % 3);
    float y = -72.0f - 52.0f * static_cast<float>(i / 3);
    auto& b = ui::button(board, names[i], ui::Layout::at(ui::anchor::top, {x, y}, {180, 44}), names[i],
                         zv::palette::panelLight, 18);
    // All buttons share one source; each binding carries its own clip name as the argument for
    // PlayClip.
    b.bind(source, "PlayClip", zv::Value{names[i]});
  }
  // The switch sits on the widget panel, which stays visible, and not on the board it hides.
  auto& sw = panel.addComponent<ShowcasePanelSwitch>();
  sw.panel = &board;
  auto& sounds = ui::toggle(panel, "Sounds", ui::Layout::at(ui::anchor::top, {-40, -250}, {200, 44}), "Sounds", false);
  sounds.onValueChanged.bind(sw, "SetShown");
  // Matches the toggle, which starts off. If the board began visible, the first click would show
  // what is already shown.
  board.setActive(false);

  // Tests look for this button's colour at its rectangle (40..280 x 40..110).
  ui::button(canvas, "Fire", ui::Layout::at(ui::anchor::bottomLeft, {40, 40}, {240, 70}), "FIRE");
}

// The parts have no references to each other, but the effects rely on positions set in the street
// and the actors: the dust on the wall line, the puff on a figure.
void buildShowcase(World& w) {
  zv::World::BuildScope scope(w);
  buildStreet(w);
  buildActors(w);
  buildEffects(w);
  buildViews(w);
  zv::log().info("Scene 'showcase' loaded");
}

// The same street through the scope: a 2 degree view of people and a car
// 800 units away, where depth fighting and shimmer would show first.
void buildScopeView(World& w) {
  // Builds the complete showcase first, since the code below changes the camera it creates. This
  // scene therefore writes the showcase's log line too.
  buildShowcase(w);
  zv::World::BuildScope scope(w);
  // The figures stand at y = 0 because road and pavement end at z = 650; out here only the ground
  // is left, with its top at 0.
  person(w, {"FarTarget", {-1.0f, 0.0f, 800.0f}, 200, 0x3f9b4a, 0x3b3226, 0xb98462, 0x1c140e, "text"});
  person(w, {"FarWalker", {1.2f, 0.0f, 801.5f}, 90, 0xd8d4c8, 0x2d3a5a, 0xe3b58f, 0x6b4a2a, "walk", true});
  meshObject(w, "FarCar", carMesh(0x2f5d8a), {-4.5f, 0.0f, 806.0f}, {0, 160, 0});
  // A backdrop 6 units behind the car's centre; at 4 high and centred on 2, it stands on the
  // ground.
  box(w, "FarWall", {0.0f, 2.0f, 812.0f}, {30.0f, 4.0f, 0.5f}, 0xa9574a).surface = zv::Surface::Windows;
  if (GameObject* cam = w.findAny("Main Camera")) {
    // The camera stays where it was, about 804 units away, where 2 degrees cover roughly 28 units.
    // The rifle camera is its child and turns with it but keeps its own 50 degrees.
    cam->transform().lookAt(Vec3(0.0f, 1.2f, 800.0f));
    cam->getComponent<zv::Camera>()->fieldOfView = 2.0f;
  }
}

// A test city of 3,000 buildings seen from a rooftop, for drawing costs.
void buildCity(World& w) {
  zv::World::BuildScope scope(w);
  // A fixed seed again, so drawing costs are measured on the same city each time.
  zv::Random rng(3);
  box(w, "Ground", {0, -0.05f, 500}, {3000, 0.1f, 3000}, 0x5d6b4f).castShadows = false;
  const unsigned facades[] = {0xc9b79c, 0xa9574a, 0x8f9aa3, 0xd8cfc0, 0x7d6a5a, 0xb8a27e};
  // 60 columns by 50 rows make the 3,000. Buildings are at most 20 wide on a grid of 24, so at
  // least 4 units stay open between neighbours.
  for (int i = 0; i < 60; ++i)
    for (int j = 0; j < 50; ++j) {
      float h = rng.range(8.0f, 60.0f);
      Vec3 pos(static_cast<float>(i) * 24.0f - 700.0f, h * 0.5f, static_cast<float>(j) * 24.0f);
      // As 7 leaves 1 when divided by 6, one step along either axis moves on by one colour, and
      // direct neighbours never match.
      auto& b = box(w, "Building", pos, {rng.range(12.0f, 20.0f), h, rng.range(12.0f, 20.0f)}, facades[(i * 7 + j) % 6]);
      b.surface = zv::Surface::Windows;
      b.windowsLit = rng.range(0.1f, 0.35f);
    }
  GameObject& sun = w.create("Sun");
  sun.transform().setLocalEulerAngles({40.0f, 30.0f, 0.0f});
  sun.addComponent<zv::Light>();
  GameObject& cam = w.create("Main Camera");
  cam.setTag(std::string(tags::MainCamera));
  // At 70 the camera is above the tallest building, 60, and at z = -60 it stands in front of the
  // first row, looking slightly down over the whole grid.
  cam.transform().setLocalPosition({0.0f, 70.0f, -60.0f});
  cam.transform().setLocalEulerAngles({12.0f, 0.0f, 0.0f});
  cam.addComponent<zv::Camera>();
}

}  // namespace

// All three share the index -1 because they have no place in the build order, so the name is what
// tells them apart.
void addShowcaseScenes(zv::SceneRegistry& scenes) {
  scenes.add({-1, "showcase", buildShowcase});
  scenes.add({-1, "showcase_scope", buildScopeView});
  scenes.add({-1, "showcase_city", buildCity});
}
