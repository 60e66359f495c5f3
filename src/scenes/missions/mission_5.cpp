// Mission 5, "The Red Bag": the man with the red backpack drifts through the
// audience in front of the market stage; most of the crowd stands and claps.
#include "actors/patrol_walker.hpp"
#include "core/game_keys.hpp"
#include "scenes/missions/mission_kit.hpp"

void buildMission5(MissionKit& kit) {
  const MissionSite& s = kit.site;
  kit.escape(s.escape);

  zv::GameObject& thief = kit.person(looks::redBackpack(), tags::target(5), s.anchor("start"), 0.0f, 1.0f);
  thief.setName("RedBackpack");
  Target_L5& t = thief.addComponent<Target_L5>();
  kit.patrol(t, kit.route("ThiefSpot", {s.anchor("start"), s.anchor("a"), s.anchor("b"), s.anchor("c")}), 5.0f);

  std::vector<zv::Ref<zv::GameObject>> people = kit.bystanders(6, 0);
  // The applauding audience: they stand facing the stage until the crowd is alarmed.
  for (int i = 0; i < 10; ++i) {
    zv::Vec3 at = kit.inArea(0);
    zv::GameObject& p = kit.person(looks::bystander(kit.rng), std::string(tags::other), at, 20.0f, 1.2f);
    p.setName("Audience" + std::to_string(i));
    p.addComponent<Audiences_L5>();
    people.emplace_back(&p);
  }
  kit.crowd(s.gathering, 32.0f, std::move(people));
  kit.traffic(3);
  kit.flight(s.anchor("start") + zv::Vec3(0.0f, 1.2f, 0.0f));
}
