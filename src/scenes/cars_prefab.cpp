/*
 * Builds the city's cars as game objects and keeps them facing the way they move. A colour becomes
 * a hex paint, the paint picks a mesh from a cache, and buildCar puts that mesh on an object with
 * a trigger body, path driver and hit counter. While the driver moves the car, CarHeading compares
 * each position with the last one it saw and turns the car to match.
 */
#include "scenes/cars_prefab.hpp"

#include <map>

#include "actors/car_follow_path.hpp"
#include "core/game_keys.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/object/register.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/mesh_renderer.hpp"

namespace {

zv::Vec4 rgba(unsigned h) {
  return {static_cast<float>((h >> 16) & 0xff) / 255.0f, static_cast<float>((h >> 8) & 0xff) / 255.0f,
          static_cast<float>(h & 0xff) / 255.0f, 1.0f};
}

// None falls through to Grey's paint, so the two also share one cached mesh.
unsigned paintHex(CarColour c) {
  switch (c) {
    case CarColour::Black: return 0x1f2024;
    case CarColour::Red: return 0xb8261f;
    case CarColour::Yellow: return 0xe0b321;
    case CarColour::Blue: return 0x2c5a9a;
    case CarColour::White: return 0xe6e6e2;
    case CarColour::Brown: return 0x6b4528;
    case CarColour::Grey:
    case CarColour::None: break;
  }
  return 0x8a8d91;
}

// One mesh per paint, shared by every car of that colour.
zv::MeshRef carMesh(CarColour colour) {
  static std::map<unsigned, zv::MeshRef> cache;
  const unsigned paint = paintHex(colour);
  if (auto it = cache.find(paint); it != cache.end()) return it->second;
  zv::MeshBuilder b;
  const zv::Vec4 body = rgba(paint), glass = rgba(0x1d2733), dark = rgba(0x141414), trim = rgba(0x9aa0a6);
  b.color(body).place({0, 0.62f, 0}).bevelBox({1.8f, 0.55f, 4.2f}, 0.14f);
  b.color(glass).place({0, 1.08f, -0.2f}).bevelBox({1.58f, 0.5f, 2.0f}, 0.12f);
  b.color(body).place({0, 1.35f, -0.25f}).bevelBox({1.5f, 0.07f, 1.6f}, 0.03f);
  b.color(trim).place({0, 0.45f, 2.1f}).box({1.84f, 0.16f, 0.08f});
  b.color(trim).place({0, 0.45f, -2.1f}).box({1.84f, 0.16f, 0.08f});
  for (float side : {-1.0f, 1.0f}) {
    b.color(rgba(0xfff3c4)).place({0.62f * side, 0.72f, 2.1f}).box({0.34f, 0.12f, 0.04f});
    b.color(rgba(0xb3191f)).place({0.66f * side, 0.74f, -2.1f}).box({0.3f, 0.12f, 0.04f});
    for (float end : {-1.35f, 1.3f}) {
      // The quarter turn lays the wheel's axis across the car. Its centre height equals its
      // radius, 0.34, so it rests on y = 0.
      b.color(dark).place({0.8f * side, 0.34f, end}, {0, 0, 90}).cylinder(0.34f, 0.26f, 10);
      b.color(trim).place({0.94f * side, 0.34f, end}, {0, 0, 90}).cylinder(0.18f, 0.02f, 8);
    }
  }
  return cache[paint] = b.build("car");
}

}  // namespace

zv::Vec3 carPaint(CarColour colour) { return zv::Vec3(rgba(paintHex(colour))); }

// None is painted grey but keeps its own name, so such a car is called Car_none.
const char* carColourName(CarColour c) {
  switch (c) {
    case CarColour::Black: return "black";
    case CarColour::Red: return "red";
    case CarColour::Yellow: return "yellow";
    case CarColour::Blue: return "blue";
    case CarColour::White: return "white";
    case CarColour::Brown: return "brown";
    case CarColour::Grey: return "grey";
    case CarColour::None: break;
  }
  return "none";
}

zv::GameObject& buildCar(zv::World& world, const CarSettings& s) {
  zv::World::BuildScope scope(world);
  zv::GameObject& g = world.create(std::string("Car_") + carColourName(s.colour));
  g.setTag(s.tag);
  g.transform().setPosition(s.position);
  g.transform().setRotation(zv::fromEuler(0.0f, s.yaw, 0.0f));
  g.addComponent<zv::MeshRenderer>(carMesh(s.colour));
  auto& body = g.addComponent<zv::Rigidbody>();
  body.isKinematic = true;
  body.useGravity = false;
  auto& shell = g.addComponent<zv::BoxCollider>();
  shell.setIsTrigger(true);
  shell.setSize({1.8f, 1.4f, 4.2f});
  // A height of 1.4 about 0.75 spans y 0.05 to 1.45, just over the roof's top at 1.385.
  shell.setCenter({0.0f, 0.75f, 0.0f});
  auto& drive = g.addComponent<CarFollowPath>();
  drive.target = s.path;
  drive.speed = s.speed;
  auto& hit = g.addComponent<Carhhitcounter>();
  hit.explosion = s.explosion;
  hit.colour = s.colour;
  g.addComponent<CarHeading>();
  return g;
}

zv::GameObject& buildCarExplosionSound(zv::World& world) {
  zv::GameObject& g = world.create(std::string(names::CarExplosionSound));
  g.addComponent<zv::AudioSource>().setClip("CarExplosion");
  return g;
}

// Without this the first update would measure from the origin, and a standing car placed at x = 50
// would swing round to face +x.
void CarHeading::start() { last_ = transform().position(); }

void CarHeading::update() {
  const zv::Vec3 now = transform().position();
  zv::Vec3 d = now - last_;
  // Height is dropped so the car stays level on a slope.
  d.y = 0.0f;
  last_ = now;
  // Under 0.0001 units of ground movement (1e-8 squared) the rotation is left alone, so a standing
  // car keeps its starting yaw and normalized gets no zero vector. last_ has already moved on, so
  // slower creeping does not add up to a turn.
  if (zv::sqrLength(d) < 1e-8f) return;
  transform().setRotation(zv::lookRotation(zv::normalized(d)));
}

ZV_REGISTER(CarHeading) {}
