// The authored places of the ten missions in the city: where the rifle
// stands, where each mission's people walk, and the intro flight's ends.
#include <algorithm>
#include <array>
#include <cmath>

#include "core/missions.hpp"
#include "scenes/city/city.hpp"
#include "scenes/city/city_plan.hpp"

using zv::Vec2;
using zv::Vec3;

namespace cityplan {

const std::vector<Place>& places() {
  static const std::vector<Place> list{
      {"CentralSquare", PlaceKind::Square, -1, 3, 1, 5},
      {"MarketSquare", PlaceKind::Square, 1, 1, 2, 2},
      {"FountainSquare", PlaceKind::Square, 2, 3, 3, 4},
      {"StationSquare", PlaceKind::Square, 2, -3, 3, -2},
      {"Yard", PlaceKind::Square, -1, -5, 0, -4},
      {"Court", PlaceKind::Square, -4, -3, -3, -2},
      {"Park", PlaceKind::Park, -4, 2, -2, 4},
      {"PalaceSquare", PlaceKind::Square, -3, 8, -2, 9},
      {"Church", PlaceKind::Landmark, 0, 5, 1, 6},
      {"Station", PlaceKind::Landmark, 2, -2, 3, -1},
      {"Palace", PlaceKind::Landmark, -3, 9, -2, 10},
      {"Stadium", PlaceKind::Landmark, 4, -3, 6, -1},
      {"Tower", PlaceKind::Landmark, -6, 1, -5, 2},
  };
  return list;
}

const Place* placeNamed(const char* name) {
  for (const Place& p : places())
    if (std::string_view(p.name) == name) return &p;
  return nullptr;
}

namespace {

struct FiringSpot {
  Vec3 feet;
  float heading;
};

// The rig's feet per mission come from its row, and so does its heading where
// the game turns the rig. A rig the game never turns (mission 3) keeps the
// heading of its roof, which faces the court where its gunmen are.
constexpr float kUnturnedRoofHeading = 75.0f;
static_assert(missions::kCount == 10, "one firing roof per mission row");

const std::array<FiringSpot, 10>& firingSpots() {
  static const std::array<FiringSpot, 10> spots = [] {
    std::array<FiringSpot, 10> out{};
    for (const Mission& m : missions::all()) {
      const FiringPosition& f = m.firing;
      const float heading = f.followHeading ? *f.followHeading : f.introHeading.value_or(kUnturnedRoofHeading);
      out[static_cast<size_t>(m.number - 1)] = {f.position, heading};
    }
    return out;
  }();
  return spots;
}

// The rig stands this far behind the front parapet of its roof.
constexpr float kFeetToFront = 1.0f;
constexpr Vec2 kFiringRoof{18.0f, 16.0f};

struct Cover {
  int mission;
  Vec3 center;
  Vec2 size;
  float height;
};

// The gunmen's roofs: low enough to be seen from the rifle, within about 35
// degrees of its heading, 110-180 units away.
const std::vector<Cover>& covers() {
  static const std::vector<Cover> list{
      {3, {-140.0f, 0, -392.0f}, {16, 24}, 16.0f}, {3, {-196.0f, 0, -340.0f}, {24, 14}, 18.0f},
      {3, {-182.0f, 0, -444.0f}, {20, 14}, 15.0f}, {3, {-140.0f, 0, -330.0f}, {18, 18}, 20.0f},
      {3, {-214.0f, 0, -372.0f}, {12, 10}, 7.0f},
      {6, {-30.0f, 0, -545.0f}, {16, 20}, 14.0f}, {6, {20.0f, 0, -590.0f}, {24, 14}, 18.0f},
      {6, {74.0f, 0, -530.0f}, {16, 24}, 16.0f}, {6, {-60.0f, 0, -600.0f}, {18, 16}, 20.0f},
      {6, {36.0f, 0, -516.0f}, {12, 10}, 7.0f},
      {10, {-174.0f, 0, 400.0f}, {16, 30}, 10.0f}, {10, {-70.0f, 0, 404.0f}, {16, 30}, 11.0f},
      {10, {-142.0f, 0, 452.0f}, {18, 12}, 12.0f}, {10, {-106.0f, 0, 452.0f}, {18, 12}, 12.0f},
  };
  return list;
}

}  // namespace

const std::vector<FixedBuilding>& fixedBuildings() {
  static const std::vector<FixedBuilding> list = [] {
    std::vector<FixedBuilding> out;
    for (int m = 1; m <= 10; ++m) {
      const FiringSpot& s = firingSpots()[static_cast<size_t>(m - 1)];
      FixedBuilding b;
      Vec3 f = forwardOf(s.heading);
      b.center = Vec3(s.feet.x, 0.0f, s.feet.z) - f * (kFiringRoof.y * 0.5f - kFeetToFront);
      b.size = kFiringRoof;
      b.height = s.feet.y;
      b.yaw = s.heading;
      b.mission = m;
      b.firing = true;
      out.push_back(b);
    }
    for (const Cover& c : covers()) out.push_back({c.center, c.size, c.height, 0.0f, c.mission, false});
    return out;
  }();
  return list;
}

}  // namespace cityplan

using namespace cityplan;

zv::Vec3 MissionSite::anchor(const std::string& name) const {
  for (const CityAnchor& a : anchors)
    if (a.name == name) return a.position;
  return focus;
}

namespace {

Vec3 g(float x, float z) { return {x, 0.0f, z}; }

// The closed loop of inner lanes around the streets of a place.
std::vector<Vec3> loopAround(int i0, int j0, int i1, int j1) {
  float x0 = streetX(i0) + kLaneOffset, x1 = streetX(i1) - kLaneOffset;
  float z0 = streetZ(j0) + kLaneOffset, z1 = streetZ(j1) - kLaneOffset;
  return {g(x0, z0), g(x1, z0), g(x1, z1), g(x0, z1)};
}

void finishFlight(MissionSite& s, float side) {
  Vec3 f = forwardOf(s.heading), r = rightOf(s.heading);
  // Over the player's shoulder: from behind and to one side, high above the
  // roofs, so the whole flight looks past the rig towards the target.
  s.flightStart = s.firingPosition - f * 210.0f + r * (130.0f * side) + Vec3(0.0f, 95.0f, 0.0f);
  s.flightPoint = s.eye() - f * 2.5f + Vec3(0.0f, 0.8f, 0.0f);
  Vec3 way = s.flightStart - s.flightPoint;
  s.handOverPoint = s.flightPoint + glm::normalize(way) * 60.0f;
}

std::array<MissionSite, 10> makeSites() {
  std::array<MissionSite, 10> sites;
  for (int m = 1; m <= 10; ++m) {
    MissionSite& s = sites[static_cast<size_t>(m - 1)];
    s.mission = m;
    s.firingPosition = firingSpots()[static_cast<size_t>(m - 1)].feet;
    s.heading = firingSpots()[static_cast<size_t>(m - 1)].heading;
  }
  auto site = [&](int m) -> MissionSite& { return sites[static_cast<size_t>(m - 1)]; };

  // 1: the man texting in the central square, bystanders around him.
  {
    MissionSite& s = site(1);
    s.focus = {90.69f, 1.0f, 70.0f};
    s.anchors = {{"start", g(90.7f, 70.0f)}, {"a", g(80.0f, 60.0f)}, {"b", g(102.0f, 78.0f)},
                 {"c", g(86.0f, 90.0f)}, {"d", g(100.0f, 56.0f)}};
    s.escape = g(133.0f, 96.0f);
    s.gathering = g(72.0f, 82.0f);
    s.crowdAreas = {{g(74.0f, 66.0f), {12, 10}}, {g(102.0f, 100.0f), {10, 8}}, {g(30.0f, 40.0f), {14, 10}}};
    s.carLoop = loopAround(-1, 3, 1, 5);
    finishFlight(s, 1.0f);
  }
  // 2: two men arguing in the fountain square.
  {
    MissionSite& s = site(2);
    s.focus = {234.0f, 1.0f, 40.5f};
    s.anchors = {{"start", g(228.0f, 46.0f)}, {"start2", g(231.0f, 44.0f)}, {"a", g(240.0f, 32.0f)},
                 {"b", g(220.0f, 30.0f)}, {"c", g(246.0f, 54.0f)}};
    s.escape = g(196.0f, 20.0f);
    s.gathering = g(234.0f, 40.5f);
    s.crowdAreas = {{g(236.0f, 24.0f), {12, 6}}, {g(252.0f, 58.0f), {8, 6}}};
    s.carLoop = loopAround(2, 3, 3, 4);
    finishFlight(s, -1.0f);
  }
  // 3: gunmen on the roofs around the court.
  {
    MissionSite& s = site(3);
    s.focus = {-196.0f, 1.0f, -392.0f};
    s.anchors = {{"start", g(-196.0f, -392.0f)}, {"a", g(-214.0f, -406.0f)}, {"b", g(-178.0f, -410.0f)},
                 {"c", g(-186.0f, -372.0f)}};
    s.escape = g(-228.0f, -436.0f);
    s.gathering = g(-190.0f, -396.0f);
    s.crowdAreas = {{g(-196.0f, -400.0f), {14, 10}}};
    s.carLoop = loopAround(-4, -3, -3, -2);
    finishFlight(s, 1.0f);
  }
  // 4: the man in the green shirt walking up the boulevard towards the rifle.
  {
    MissionSite& s = site(4);
    s.focus = {-140.0f, 1.0f, -212.6f};
    s.anchors = {{"start", g(-214.0f, -206.5f)}, {"a", g(-176.0f, -206.5f)}, {"b", g(-140.0f, -206.5f)},
                 {"c", g(-104.0f, -207.0f)}, {"d", g(-60.0f, -207.0f)}};
    s.escape = g(-83.0f, -258.0f);
    s.gathering = g(-46.0f, -206.0f);
    s.crowdAreas = {{g(-130.0f, -206.1f), {30, 1.2f}}, {g(-150.0f, -219.1f), {30, 1.2f}}};
    s.carLoop = loopAround(-4, -1, -2, 0);
    finishFlight(s, -1.0f);
  }
  // 5: the man with the red backpack among the audience of the market stage.
  {
    MissionSite& s = site(5);
    s.focus = {155.4f, 1.0f, -100.0f};
    s.anchors = {{"start", g(152.0f, -100.0f)}, {"a", g(160.0f, -92.0f)}, {"b", g(172.0f, -106.0f)},
                 {"c", g(146.0f, -116.0f)}};
    s.escape = g(123.0f, -92.0f);
    s.gathering = g(164.0f, -88.0f);
    s.crowdAreas = {{g(160.0f, -98.0f), {12, 7}}, {g(178.0f, -114.0f), {7, 7}}};
    s.carLoop = loopAround(1, 1, 2, 2);
    finishFlight(s, 1.0f);
  }
  // 6: four gunmen on the roofs around the yard.
  {
    MissionSite& s = site(6);
    s.focus = {3.4f, 1.0f, -537.7f};
    s.anchors = {{"start", g(10.0f, -536.0f)}, {"a", g(0.0f, -550.0f)}, {"b", g(24.0f, -544.0f)},
                 {"c", g(14.0f, -524.0f)}};
    s.escape = g(60.0f, -556.0f);
    s.gathering = g(10.0f, -540.0f);
    s.crowdAreas = {{g(12.0f, -540.0f), {14, 10}}};
    s.carLoop = loopAround(-1, -5, 0, -4);
    finishFlight(s, -1.0f);
  }
  // 7: the bomber walking from the south-east street to the crowd in front
  // of the station; reaching them is his finish.
  {
    MissionSite& s = site(7);
    s.focus = {241.7f, 1.0f, -392.0f};
    s.anchors = {{"start", g(268.0f, -476.0f)}, {"a", g(268.0f, -434.0f)}, {"b", g(254.0f, -412.0f)},
                 {"c", g(242.0f, -392.0f)}};
    s.gathering = g(236.0f, -374.0f);
    s.escape = s.gathering;
    s.crowdAreas = {{g(236.0f, -372.0f), {14, 5}}, {g(218.0f, -404.0f), {6, 8}}};
    s.carLoop = loopAround(2, -4, 3, -3);
    finishFlight(s, 1.0f);
  }
  // 8: the runner chased across the park.
  {
    MissionSite& s = site(8);
    s.focus = {-166.0f, 1.0f, -10.6f};
    s.anchors = {{"start", g(-212.0f, 42.0f)}, {"a", g(-190.0f, 16.0f)}, {"b", g(-166.0f, -10.0f)},
                 {"c", g(-140.0f, -30.0f)}, {"d", g(-112.0f, -48.0f)}};
    s.escape = g(-85.0f, -52.0f);
    s.gathering = g(-150.0f, 6.0f);
    s.crowdAreas = {{g(-170.0f, 4.0f), {16, 10}}, {g(-130.0f, -20.0f), {10, 8}}};
    s.carLoop = loopAround(-4, 2, -2, 4);
    finishFlight(s, -1.0f);
  }
  // 9: the man with the briefcase crossing the central square to a meeting.
  {
    MissionSite& s = site(9);
    s.focus = {21.0f, 1.0f, 84.0f};
    s.anchors = {{"start", g(6.0f, 130.0f)}, {"a", g(14.0f, 108.0f)}, {"b", g(21.0f, 86.0f)},
                 {"c", g(26.0f, 70.0f)}};
    s.gathering = g(30.0f, 58.0f);
    s.escape = g(-21.0f, 40.0f);
    s.crowdAreas = {{g(20.0f, 96.0f), {12, 10}}, {g(40.0f, 120.0f), {10, 8}}};
    s.carLoop = loopAround(-1, 3, 1, 5);
    finishFlight(s, 1.0f);
  }
  // 10: the VIP and his guards on the palace square, gunmen on the roofs.
  {
    MissionSite& s = site(10);
    s.focus = {-125.6f, 1.0f, 400.0f};
    s.anchors = {{"start", g(-124.0f, 424.0f)}, {"a", g(-124.0f, 410.0f)}, {"b", g(-112.0f, 396.0f)},
                 {"c", g(-138.0f, 386.0f)}};
    s.gathering = g(-125.0f, 392.0f);
    s.escape = g(-91.0f, 380.0f);
    s.crowdAreas = {{g(-125.0f, 400.0f), {16, 12}}};
    s.carLoop = loopAround(-3, 8, -2, 9);
    finishFlight(s, -1.0f);
  }

  for (const Cover& c : covers()) {
    MissionSite& s = site(c.mission);
    // Near the roof's edge that faces the rifle, behind the parapet.
    Vec3 to = s.firingPosition - c.center;
    to.y = 0.0f;
    Vec3 d = glm::normalize(to);
    float reach = std::min(c.size.x / std::max(std::abs(d.x), 1e-3f), c.size.y / std::max(std::abs(d.z), 1e-3f)) * 0.5f;
    s.rooftopCover.push_back(Vec3(c.center.x, c.height, c.center.z) + d * (reach - 1.5f));
    s.rooftopCentre.push_back(Vec3(c.center.x, c.height, c.center.z));
  }
  return sites;
}

}  // namespace

std::vector<Vec3> orbitRing(const MissionSite& site, int points) {
  Vec3 c(site.focus.x, site.handOverPoint.y, site.focus.z);
  Vec3 r = site.handOverPoint - c;
  r.y = 0.0f;
  float radius = glm::length(r);
  float start = std::atan2(r.x, r.z);
  std::vector<Vec3> ring;
  points = std::max(points, 3);
  for (int k = 0; k < points; ++k) {
    float a = start + 2.0f * glm::pi<float>() * static_cast<float>(k) / static_cast<float>(points);
    ring.push_back(c + Vec3(std::sin(a), 0.0f, std::cos(a)) * radius);
  }
  return ring;
}

const MissionSite& missionSite(int mission) {
  static const std::array<MissionSite, 10> sites = makeSites();
  if (mission < 1 || mission > 10) mission = 1;
  return sites[static_cast<size_t>(mission - 1)];
}
