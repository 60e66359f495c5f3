/*
 * Makes the people of a mission and the markers and volumes they interact with. A look from the
 * looks functions goes into PersonSettings, and buildPerson turns it into a humanoid with a
 * navigation agent, a trigger and a tag. The other builders make plain way points, escape points
 * that double as finish zones, and the crowd volume that holds its bystanders. Escape points and
 * crowds are created without a parent, and so are people; MissionKit moves them into its group.
 */
#include "scenes/people_prefab.hpp"

#include "actors/audiences_archive.hpp"
#include "actors/way_points.hpp"
#include "core/game_handler.hpp"
#include "core/game_keys.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/nav/nav_mesh_agent.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/random/random.hpp"

namespace {

// Splits a 0xRRGGBB number into channels from 0 to 1 and ignores higher bits: 0x3f9b4a gives about
// 0.25, 0.61, 0.29.
zv::Vec3 hex(unsigned h) {
  return {static_cast<float>((h >> 16) & 0xff) / 255.0f, static_cast<float>((h >> 8) & 0xff) / 255.0f,
          static_cast<float>(h & 0xff) / 255.0f};
}

}  // namespace

zv::GameObject& buildPerson(zv::World& world, const PersonSettings& s) {
  zv::World::BuildScope scope(world);
  zv::GameObject& g = zv::buildHumanoid(world, s.look);
  g.transform().setPosition(s.position);
  g.transform().setRotation(zv::fromEuler(0.0f, s.yaw, 0.0f));

  auto& agent = g.addComponent<zv::NavMeshAgent>();
  agent.speed = s.speed;
  // Slightly wider than the 0.3 trigger below, so the space kept for walking is a little larger
  // than the body that gets touched.
  agent.radius = 0.35f;
  agent.height = s.look.height;
  agent.angularSpeed = 360.0f;

  // The person's own trigger: what bullets, finish zones, blasts and the
  // alarm volume touch.
  auto& body = g.addComponent<zv::CapsuleCollider>();
  body.setIsTrigger(true);
  body.setRadius(0.3f);
  body.setHeight(s.look.height);
  // Raises the capsule by half its height so that it stands on the person's origin: a height of
  // 1.8 puts the centre at 0.9 and spans 0 to 1.8.
  body.setCenter({0.0f, s.look.height * 0.5f, 0.0f});

  // Solid part colliders for the rifle's rays (which may pass over
  // triggers). They stay untagged: every contact rule reads the person's own
  // trigger above, and a finish zone must never take an arm for the person.
  if (s.partColliders)
    if (auto* humanoid = g.getComponent<zv::Humanoid>()) addPartColliders(*humanoid, false);
  // The tag goes on the person's own object, the one that carries the trigger.
  g.setTag(s.tag);
  return g;
}

namespace looks {

// The stripes and the colour belong together as this look's mark; bystander() has to keep its
// shirt colours away from it.
zv::HumanoidLook greenShirt() {
  zv::HumanoidLook l;
  l.name = "GreenShirt";
  l.shirt = hex(0x3f9b4a);
  l.pattern = zv::ShirtPattern::Stripes;
  l.patternColor = hex(0xe8e4d0);
  l.trousers = hex(0x3b3226);
  return l;
}

// propColor colours the carried thing, here the backpack; brownBriefcase uses the same field for
// its case.
zv::HumanoidLook redBackpack() {
  zv::HumanoidLook l;
  l.name = "RedBackpack";
  l.shirt = hex(0xd8d4c8);
  l.trousers = hex(0x2d3a5a);
  l.backpack = true;
  l.propColor = hex(0xc0221b);
  return l;
}

zv::HumanoidLook brownBriefcase() {
  zv::HumanoidLook l;
  l.name = "BrownBriefcase";
  l.shirt = hex(0x8a8f96);
  l.trousers = hex(0x2b2f38);
  l.briefcase = true;
  l.propColor = hex(0x6b4423);
  return l;
}

// Sets no propColor, so the phone keeps the default of HumanoidLook.
zv::HumanoidLook phoneTexter() {
  zv::HumanoidLook l;
  l.name = "Texter";
  l.shirt = hex(0x3a7bd5);
  l.trousers = hex(0x23262d);
  l.phone = true;
  l.cap = true;
  return l;
}

// Takes five draws from the caller's generator: shirt, trousers, skin, hair, then height. Adding
// or reordering draws changes this person and everything drawn afterwards from the same generator.
// Missions may overwrite fields of the result, as mission 7 does for the bomber.
zv::HumanoidLook bystander(zv::Random& rng) {
  // No greens among the shirts, so the green shirt is the only one.
  static const unsigned shirts[] = {0xa9574a, 0xd9a21b, 0x6d5a8e, 0xc8c4bb, 0x2f5d8a, 0x8a3b3b,
                                    0xe0e0dc, 0x5a5f66, 0xb07a4a, 0x34495e, 0xd77a61, 0x9aa0a6};
  static const unsigned trousers[] = {0x23262d, 0x3b3226, 0x2d3a5a, 0x4a4a4a, 0x6b5d4f};
  static const unsigned skins[] = {0xe3b58f, 0xd9a47e, 0xc99670, 0xb98462, 0x8d5d3e, 0x6a452c};
  static const unsigned hairs[] = {0x2a1c14, 0x1c140e, 0x6b4a2a, 0x0c0c0c, 0x8a7a6a, 0xb08a50};
  // n must be the length of the array passed in. Change the count in the call whenever a colour is
  // added or removed, or the new colour is never picked or the index can run past the end.
  auto pick = [&rng](const unsigned* a, int n) { return hex(a[rng.range(0, n)]); };
  zv::HumanoidLook l;
  l.name = "Bystander";
  l.shirt = pick(shirts, 12);
  l.trousers = pick(trousers, 5);
  l.skin = pick(skins, 6);
  l.hair = pick(hairs, 6);
  // buildPerson uses this height for the agent and the trigger too, so tall and short people get
  // bodies that fit.
  l.height = rng.range(1.62f, 1.92f);
  return l;
}

}  // namespace looks

// With no parent given, as from buildEscapePoint, the caller has to place the point in a group
// itself.
WayPoints& buildWayPoint(zv::World& world, const std::string& name, const zv::Vec3& position,
                         zv::GameObject* parent) {
  zv::World::BuildScope scope(world);
  zv::GameObject& g = world.create(name, parent);
  g.transform().setPosition(position);
  return g.addComponent<WayPoints>();
}

// One object serves as both the way point to run to and the zone that ends the run, so the two
// can't drift apart. The finish tag is how the point is found.
WayPoints& buildEscapePoint(zv::World& world, int mission, const zv::Vec3& position, const zv::Vec3& zoneSize) {
  zv::World::BuildScope scope(world);
  WayPoints& point = buildWayPoint(world, "EscapePoint_L" + std::to_string(mission), position);
  zv::GameObject& g = point.gameObject();
  g.setTag(tags::finish(mission));
  auto& zone = g.addComponent<zv::BoxCollider>();
  zone.setIsTrigger(true);
  zone.setSize(zoneSize);
  // Half the height lifts the box onto the point: a zone 3 high is centred at 1.5 and reaches from
  // 0 to 3.
  zone.setCenter({0.0f, zoneSize.y * 0.5f, 0.0f});
  g.addComponent<GameHandler>();
  return point;
}

// The volume is centred on the given position, but the list alone decides who belongs to the
// crowd; where a person stands is not checked.
zv::GameObject& buildCrowdArchive(zv::World& world, const zv::Vec3& center, float radius,
                                  std::vector<zv::Ref<zv::GameObject>> bystanders) {
  zv::World::BuildScope scope(world);
  zv::GameObject& g = world.create("CrowdArchive");
  g.transform().setPosition(center);
  auto& volume = g.addComponent<zv::SphereCollider>();
  volume.setIsTrigger(true);
  volume.setRadius(radius);
  // The sound is only set up here, with its clip and looping; nothing in this function plays it.
  auto& cry = g.addComponent<zv::AudioSource>();
  cry.setClip("CrowdCrying");
  cry.loop = true;
  auto& archive = g.addComponent<AudiencesArchive>();
  // The list is moved, not copied, so the archive becomes its holder.
  archive.audiencearchive = std::move(bystanders);
  return g;
}
