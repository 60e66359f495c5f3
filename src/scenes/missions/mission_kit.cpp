/*
 * Builds one mission's objects under its group. buildMissionGroup finds the mission's row, turns
 * the row's group name into a build function through kAuthoredGroups and runs it on a fresh
 * MissionKit. The kit's methods create people, way points, cars, gunmen and trigger volumes from
 * the city site's data and put them under the group, either by passing it as parent or through
 * adopt. Looks, places, speeds and stops are drawn from the kit's single generator, so adding or
 * moving a draw changes what comes after it.
 */
#include "scenes/missions/mission_kit.hpp"

#include <string>

#include "actors/audience.hpp"
#include "actors/patrol_walker.hpp"
#include "actors/way_points.hpp"
#include "core/game_keys.hpp"
#include "core/missions.hpp"
#include "platform/nav/nav_mesh_agent.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"
#include "scenes/cars_prefab.hpp"
#include "scenes/gunman_prefab.hpp"
#include "core/game_handler.hpp"

// The seed is the fixed base plus the mission number, so mission 7 gets 0x5eed0007. The wiring is
// held by reference and must outlive the kit.
MissionKit::MissionKit(zv::World& w, zv::GameObject& g, int n, const MissionWiring& wire)
    : world(w), group(g), mission(n), site(missionSite(n)), wiring(wire), rng(0x5eed0000u + static_cast<unsigned>(n)) {}

// For builders that take no parent, such as buildPerson and buildCrowdArchive; their objects would
// otherwise stay outside the group. It returns the same object so that a build call can be wrapped
// in it.
zv::GameObject& MissionKit::adopt(zv::GameObject& g) {
  g.setParent(&group, true);
  return g;
}

WayPoints& MissionKit::point(const std::string& name, const zv::Vec3& at) {
  return buildWayPoint(world, name, at, &group);
}

// Makes one point for each position in the given order, numbered from 0: "ContactSpot" with two
// positions gives ContactSpot0 and ContactSpot1. An empty list gives an empty route.
std::vector<zv::Ref<WayPoints>> MissionKit::route(const std::string& name, const std::vector<zv::Vec3>& at) {
  std::vector<zv::Ref<WayPoints>> out;
  for (size_t i = 0; i < at.size(); ++i) out.emplace_back(&point(name + std::to_string(i), at[i]));
  return out;
}

zv::GameObject& MissionKit::person(const zv::HumanoidLook& look, const std::string& tag, const zv::Vec3& at, float yaw,
                                   float speed) {
  // Settings not filled in here, such as partColliders, keep the defaults of PersonSettings.
  PersonSettings s;
  s.look = look;
  s.tag = tag;
  s.position = at;
  s.yaw = yaw;
  s.speed = speed;
  return adopt(buildPerson(world, s));
}

void MissionKit::patrol(PatrolWalker& w, const std::vector<zv::Ref<WayPoints>>& points, float pause) {
  w.patrolpoints = points;
  w.patrolwaiting = pause > 0.0f;
  // Without a pause the walker keeps whatever totalwaittime it had; only the waiting flag is
  // turned off.
  if (pause > 0.0f) w.totalwaittime = pause;
}

WayPoints& MissionKit::escape(const zv::Vec3& at, const zv::Vec3& zoneSize) {
  // Unlike point(), buildEscapePoint makes its object without a parent, hence the adopt that
  // follows.
  WayPoints& p = buildEscapePoint(world, mission, at, zoneSize);
  adopt(p.gameObject());
  return p;
}

zv::Vec3 MissionKit::inArea(int area) {
  // The index wraps, so with two areas number 3 means area 1. There must be at least one area, or
  // this divides by zero; bystanders() checks that first.
  const CityArea& a = site.crowdAreas[static_cast<size_t>(area) % site.crowdAreas.size()];
  // An area is flat: halfSize.y is its extent along z, and the height is the centre's. A centre x
  // of 10 with a half size of 4 gives an x from 6 to 14.
  return {a.center.x + rng.range(-a.halfSize.x, a.halfSize.x), a.center.y, a.center.z + rng.range(-a.halfSize.y, a.halfSize.y)};
}

std::vector<zv::Ref<zv::GameObject>> MissionKit::bystanders(int walking, int standing, const zv::PrefabRef& blast) {
  std::vector<zv::Ref<zv::GameObject>> out;
  // No areas means no people, and it keeps inArea from being called with nothing to choose from.
  if (site.crowdAreas.empty()) return out;
  const zv::PrefabRef explosion = blast;
  for (int i = 0; i < walking + standing; ++i) {
    // People are dealt to the areas in turn, so with two areas the even numbers land in the first
    // and the odd ones in the second.
    const int area = i % static_cast<int>(site.crowdAreas.size());
    const zv::Vec3 at = inArea(area);
    zv::GameObject& g =
        person(looks::bystander(rng), std::string(tags::other), at, rng.range(0.0f, 360.0f), rng.range(1.0f, 1.5f));
    // The name has to be set before the route is made, because the points borrow it: Bystander3
    // walks Bystander3_P0 to Bystander3_P2.
    g.setName("Bystander" + std::to_string(i));
    Audience& a = g.addComponent<Audience>();
    a.explosion = explosion;
    // Walkers come first in the list: with 8 walking and 10 standing, numbers 0 to 7 get a route
    // and 8 to 17 get none.
    if (i < walking) {
      // A short stroll of three points inside the same area, sometimes with a stop.
      patrol(a, route(g.name() + "_P", {at, inArea(area), inArea(area)}), rng.value() < 0.4f ? rng.range(2.0f, 6.0f) : 0.0f);
    }
    out.emplace_back(&g);
  }
  return out;
}

zv::GameObject& MissionKit::crowd(const zv::Vec3& center, float radius, std::vector<zv::Ref<zv::GameObject>> people) {
  return adopt(buildCrowdArchive(world, center, radius, std::move(people)));
}

// Puts the cars on the site's closed loop, or does nothing when the site has none. A car's path
// begins at the corner after its own and ends on its own, so a car starting at corner 1 of 4 gets
// 2, 3, 0, 1.
void MissionKit::traffic(int cars) {
  if (site.carLoop.empty()) return;
  static const CarColour paints[] = {CarColour::Red, CarColour::Blue, CarColour::White, CarColour::Black,
                                     CarColour::Yellow, CarColour::Grey, CarColour::Brown};
  // The loop's corners, shared by every car of the mission.
  std::vector<zv::Ref<zv::GameObject>> path;
  for (size_t i = 0; i < site.carLoop.size(); ++i)
    path.emplace_back(&point("CarPoint" + std::to_string(i), site.carLoop[i]).gameObject());
  const int n = static_cast<int>(path.size());
  // Six corners and four cars give the starts 0, 1, 3 and 4. With more cars than corners some
  // share a start.
  for (int c = 0; c < cars; ++c) {
    // Spread the cars along the loop: each starts on a corner and drives to the next.
    const int from = (c * n) / std::max(cars, 1) % n;
    CarSettings s;
    s.colour = paints[static_cast<size_t>(c) % 7];
    s.position = site.carLoop[static_cast<size_t>(from)];
    zv::Vec3 dir = site.carLoop[static_cast<size_t>((from + 1) % n)] - s.position;
    // x comes before z because yaw is measured from the +z axis: a direction along +x gives 90
    // degrees.
    s.yaw = std::atan2(dir.x, dir.z) * zv::kRad2Deg;
    // Each car drives the loop from its own corner on.
    for (int k = 1; k <= n; ++k) s.path.push_back(path[static_cast<size_t>((from + k) % n)]);
    s.speed = rng.range(0.12f, 0.2f);
    zv::GameObject& car = adopt(buildCar(world, s));
    car.setName("Car" + std::to_string(c));
  }
}

// Roofs count from 0 but names from 1, so roof 0 holds Gunman1. The roof number must be valid in
// both rooftop lists of the site.
zv::GameObject& MissionKit::rooftopGunman(int roof, float side) {
  const size_t k = static_cast<size_t>(roof);
  const zv::Vec3 cover = site.rooftopCover.at(k);
  const zv::Vec3 centre = site.rooftopCentre.at(k);
  zv::Vec3 toRifle = site.firingPosition - cover;
  // Dropping the height keeps the sideways step level however far above or below the rifle is. The
  // cover must not lie straight above or below the firing position, or no direction is left to
  // normalise.
  toRifle.y = 0.0f;
  const zv::Vec3 across = zv::normalized(glm::cross(zv::vec3::up, zv::normalized(toRifle)));
  GunmanSettings g;
  g.name = "Gunman" + std::to_string(roof + 1);
  g.firstCover = cover;
  // Back from the parapet towards the middle of the roof and a little to one
  // side: far enough to make him run, near enough to stay in the rifle's view.
  g.secondCover = cover + (centre - cover) * 0.45f + across * (1.5f * side);
  // The roof's centre may be stored at another height, and 45 percent of that difference would
  // lift or sink the second cover.
  g.secondCover.y = cover.y;
  g.player = wiring.player;
  return adopt(buildGunman(world, g, &group));
}

// Has the trigger box and GameHandler of an escape point, but no way point. The box is 4 high and
// its centre is raised by 2, so it stands on the given position.
void MissionKit::quietFinishZone(const zv::Vec3& at) {
  zv::GameObject& zone = world.create("FinishZone_L" + std::to_string(mission), &group);
  zone.transform().setPosition(at);
  zone.addComponent<GameHandler>();
  zv::BoxCollider& volume = zone.addComponent<zv::BoxCollider>();
  volume.setIsTrigger(true);
  volume.setSize({8.0f, 4.0f, 8.0f});
  volume.setCenter({0.0f, 2.0f, 0.0f});
}

// buildMiniMapView searches for the same tag, so the map's target marker can settle on this
// object.
void MissionKit::introFocus(const zv::Vec3& at) {
  zv::GameObject& g = world.create("GunmenFocus", &group);
  g.setTag(tags::target(mission));
  g.transform().setPosition(at);
}

// All three positions come from the site; a mission chooses only the view at the end. lookAt must
// differ from the site's flight point, since the rotation is taken from the difference.
void MissionKit::flight(const zv::Vec3& lookAt) {
  zv::GameObject& fp = world.create("FlightPoint", &group);
  fp.setTag(tags::fp(mission));
  fp.transform().setPosition(site.flightPoint);
  fp.transform().setRotation(zv::lookRotation(lookAt - site.flightPoint));
  auto& end = fp.addComponent<zv::SphereCollider>();
  end.setIsTrigger(true);
  end.setRadius(1.5f);

  zv::GameObject& fpr = world.create("HandOverPoint", &group);
  fpr.setTag(tags::fpr(mission));
  fpr.transform().setPosition(site.handOverPoint);
  auto& hand = fpr.addComponent<zv::SphereCollider>();
  hand.setIsTrigger(true);
  hand.setRadius(4.0f);

  // This marker gets no tag or collider, only its shared name.
  zv::GameObject& start = world.create(kCameraStartName, &group);
  start.transform().setPosition(site.flightStart);
}

namespace {

// The authored groups by the name a mission's row gives them.
struct AuthoredGroup {
  std::string_view name;
  void (*build)(MissionKit&);
};
// Names must match the mission row's group exactly, case included. A new mission needs an entry
// here besides its build function, or buildMissionGroup returns false for it.
constexpr AuthoredGroup kAuthoredGroups[] = {
    {"TextingMan", buildMission1},       {"Meeting", buildMission2},        {"RooftopSnipers", buildMission3},
    {"GreenShirt", buildMission4},       {"RedBag", buildMission5},         {"SniperHolders", buildMission6},
    {"SuicideBomber", buildMission7},    {"Runner", buildMission8},         {"BriefcaseHolder", buildMission9},
    {"VipAndGuards", buildMission10},
};

}  // namespace

MissionGroupBuilder missionGroupBuilder(std::string_view group) {
  for (const AuthoredGroup& g : kAuthoredGroups)
    if (g.name == group) return g.build;
  return nullptr;
}

bool buildMissionGroup(zv::World& world, zv::GameObject& group, int mission, const MissionWiring& wiring) {
  const Mission* m = missions::find(mission);
  MissionGroupBuilder build = m ? missionGroupBuilder(m->group) : nullptr;
  // A missing row and an unknown group name both end here, before anything is created.
  if (!build) return false;
  zv::World::BuildScope scope(world);
  // The kit lives only for this call, so nothing a builder creates may keep a reference to it or
  // its generator.
  MissionKit kit(world, group, mission, wiring);
  build(kit);
  return true;
}
