// People of the city for the mission builders: a procedural humanoid with a
// navigation agent, the animation state machine, a trigger around the body
// and a collider on every body part, plus the looks that make the briefings'
// targets stand out through a scope, way points, escape points and the
// crowd archive.
#pragma once

#include <string>
#include <vector>

#include "actors/way_points.hpp"
#include "assets/humanoid.hpp"
#include "core/game_keys.hpp"
#include "platform/math/math.hpp"
#include "platform/object/game_object.hpp"
#include "platform/object/ref.hpp"

namespace zv {
class Random;
class World;
}  // namespace zv

struct PersonSettings {
  zv::HumanoidLook look;
  std::string tag = std::string(tags::other);  // what the bullet's rules and the finish zones read
  zv::Vec3 position{0.0f};    // feet, on the walkable ground
  float yaw = 0.0f;           // degrees
  float speed = 1.4f;         // the agent's configured walking speed, units/s
  // A collider on each body part, for the rifle's ray hits. Crowds that nobody shoots at (benchmarks) can leave them out.
  bool partColliders = true;
};

// Builds the person; call inside a World::BuildScope and add the behaviour
// (Target_L1, Audience, PlayerNav ...) before the scope closes.
zv::GameObject& buildPerson(zv::World& world, const PersonSettings& settings);

// Looks of the briefings' targets. Each has a cue besides its colour, for
// players who cannot tell the colours apart: the green shirt is the only
// striped shirt, the backpack and the briefcase are the only ones in the
// crowd, and the texter carries his phone and wears the only cap (in the
// texting mission every pausing bystander reads a phone too, so the phone
// alone would not do).
namespace looks {
zv::HumanoidLook greenShirt();
zv::HumanoidLook redBackpack();
zv::HumanoidLook brownBriefcase();
zv::HumanoidLook phoneTexter();
// A bystander: plain shirt, no cap, no props, never green; drawn from `rng`.
zv::HumanoidLook bystander(zv::Random& rng);
}  // namespace looks

// A patrol or escape point at `position`.
WayPoints& buildWayPoint(zv::World& world, const std::string& name, const zv::Vec3& position,
                         zv::GameObject* parent = nullptr);
// The escape point of `mission`, tagged "Finish_L<mission>", with a finish
// zone (a trigger box of `zoneSize` and the mission's finish-zone behaviour).
WayPoints& buildEscapePoint(zv::World& world, int mission, const zv::Vec3& position,
                            const zv::Vec3& zoneSize = {4.0f, 3.0f, 4.0f});

// The crowd archive: an alarm sphere of `radius` around `center`, the
// crowd's crying and the bystanders it sends running.
zv::GameObject& buildCrowdArchive(zv::World& world, const zv::Vec3& center, float radius,
                                  std::vector<zv::Ref<zv::GameObject>> bystanders);
