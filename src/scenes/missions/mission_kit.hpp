// Tools for authoring one mission's object group on its city site: the
// escape point and finish zone, the crowd and its alarm volume, traffic, the
// intro flight's markers and the camera's start. Each mission's own file
// places its target and the people around it with these.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/object/game_object.hpp"
#include "platform/object/prefab.hpp"
#include "platform/object/ref.hpp"
#include "platform/random/random.hpp"
#include "scenes/city/city.hpp"
#include "scenes/people_prefab.hpp"

namespace zv {
class Image;
class World;
}  // namespace zv

class PatrolWalker;
class WayPoints;

// Scene objects outside the group that a mission may wire to.
struct MissionWiring {
  zv::Image* chaseImage = nullptr;  // the runner's chase badge on the mission screen
  zv::GameObject* player = nullptr; // the player's rig, which gunmen turn to face
};

class MissionKit {
 public:
  MissionKit(zv::World& world, zv::GameObject& group, int mission, const MissionWiring& wiring);

  zv::World& world;
  zv::GameObject& group;
  const int mission;
  const MissionSite& site;
  const MissionWiring& wiring;
  // The mission's own stream for looks and routes, so the people are the
  // same every run whatever seed the run was given.
  zv::Random rng;

  // Moves a freshly built object into the group.
  zv::GameObject& adopt(zv::GameObject& g);
  WayPoints& point(const std::string& name, const zv::Vec3& at);
  std::vector<zv::Ref<WayPoints>> route(const std::string& name, const std::vector<zv::Vec3>& at);
  zv::GameObject& person(const zv::HumanoidLook& look, const std::string& tag, const zv::Vec3& at, float yaw,
                         float speed);
  // Walkers fill their route; `pause` > 0 makes them stop at every point.
  void patrol(PatrolWalker& w, const std::vector<zv::Ref<WayPoints>>& points, float pause);

  WayPoints& escape(const zv::Vec3& at, const zv::Vec3& zoneSize = {12.0f, 3.0f, 12.0f});
  // Bystanders tagged "other" walking small routes inside the site's crowd
  // areas; `standing` of them stand still until alarmed.
  std::vector<zv::Ref<zv::GameObject>> bystanders(int walking, int standing, const zv::PrefabRef& blast = {});
  zv::GameObject& crowd(const zv::Vec3& center, float radius, std::vector<zv::Ref<zv::GameObject>> people);
  void traffic(int cars);
  // A gunman on rooftop `roof` of the site: his first cover behind the
  // parapet facing the rifle, his second further back on the same roof,
  // `side` (+1 or -1) of the line to the rifle.
  zv::GameObject& rooftopGunman(int roof, float side);
  // The finish zone of a mission nobody escapes from: no escape tag.
  void quietFinishZone(const zv::Vec3& at);
  // Where the intro camera looks in a mission with no single target: the
  // place the gunmen hold, tagged as the mission's target for the cameras.
  void introFocus(const zv::Vec3& at);
  // "fp" + mission where the flight ends, turned to look at `lookAt`, and the
  // hand-over marker "fpr" + mission on the way; the camera's start marker.
  void flight(const zv::Vec3& lookAt);

  zv::Vec3 inArea(int area);  // a random walkable point in crowd area `area`
};

// The builder of the authored group a mission's row names; null when that
// group is not authored yet.
using MissionGroupBuilder = void (*)(MissionKit&);
MissionGroupBuilder missionGroupBuilder(std::string_view group);

// Builds the authored content of `mission` into its group; false (and
// nothing built) when its group is not authored yet.
bool buildMissionGroup(zv::World& world, zv::GameObject& group, int mission, const MissionWiring& wiring);

// The object in the group that marks where the intro camera starts.
inline constexpr const char* kCameraStartName = "CameraStart";

void buildMission1(MissionKit& kit);
void buildMission2(MissionKit& kit);
void buildMission3(MissionKit& kit);
void buildMission4(MissionKit& kit);
void buildMission5(MissionKit& kit);
void buildMission6(MissionKit& kit);
void buildMission7(MissionKit& kit);
void buildMission8(MissionKit& kit);
void buildMission9(MissionKit& kit);
void buildMission10(MissionKit& kit);
