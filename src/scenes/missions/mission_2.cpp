// Mission 2, "The Meeting": two men arguing by the fountain, now and then
// pacing apart and back; both must fall.
#include "actors/patrol_walker.hpp"
#include "core/game_keys.hpp"
#include "scenes/missions/mission_kit.hpp"

void buildMission2(MissionKit& kit) {
  const MissionSite& s = kit.site;
  kit.escape(s.escape);

  zv::HumanoidLook first = looks::bystander(kit.rng);
  first.name = "Smuggler";
  first.shirt = {0.55f, 0.18f, 0.16f};
  // Told apart by shape as well: chevrons on his shirt, the other man's cap.
  first.pattern = zv::ShirtPattern::Chevron;
  first.patternColor = {0.9f, 0.86f, 0.78f};
  zv::GameObject& a = kit.person(first, tags::target(2), s.anchor("start"), 120.0f, 0.9f);
  a.setName("Smuggler");
  Target_L2& ta = a.addComponent<Target_L2>();
  kit.patrol(ta, kit.route("SmugglerSpot", {s.anchor("start"), s.gathering + zv::Vec3(-2.0f, 0, 3.0f)}), 7.0f);

  zv::HumanoidLook second = looks::bystander(kit.rng);
  second.name = "Buyer";
  second.shirt = {0.12f, 0.14f, 0.2f};
  second.cap = true;
  zv::GameObject& b = kit.person(second, std::string(tags::Target_L2nd), s.anchor("start2"), -60.0f, 0.9f);
  b.setName("Buyer");
  Target_L2& tb = b.addComponent<Target_L2>();
  kit.patrol(tb, kit.route("BuyerSpot", {s.anchor("start2"), s.gathering + zv::Vec3(1.0f, 0, 1.0f)}), 8.0f);

  zv::GameObject& lookout = kit.person(looks::bystander(kit.rng), std::string(tags::other), s.anchor("c"), 200.0f, 1.0f);
  lookout.setName("Lookout");
  A1_L2_Script& l = lookout.addComponent<A1_L2_Script>();
  kit.patrol(l, kit.route("LookoutSpot", {s.anchor("c"), s.anchor("a")}), 5.0f);

  kit.crowd(s.gathering, 30.0f, kit.bystanders(10, 2));
  kit.traffic(3);
  kit.flight(s.gathering + zv::Vec3(0.0f, 1.2f, 0.0f));
}
