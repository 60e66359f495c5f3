// Mission 4, "The Green Shirt": the double agent walks up the boulevard
// towards the rifle and back, among people on both pavements.
#include "actors/patrol_walker.hpp"
#include "core/game_keys.hpp"
#include "scenes/missions/mission_kit.hpp"

void buildMission4(MissionKit& kit) {
  const MissionSite& s = kit.site;
  kit.escape(s.escape);

  zv::GameObject& agent = kit.person(looks::greenShirt(), tags::target(4), s.anchor("start"), 90.0f, 1.3f);
  agent.setName("GreenShirt");
  Target_L4& t = agent.addComponent<Target_L4>();
  // Walked from the start backwards through the list: start, a, b, c, d,
  // then back again; he never turns round halfway.
  kit.patrol(t, kit.route("AgentSpot", {s.anchor("start"), s.anchor("d"), s.anchor("c"), s.anchor("b"), s.anchor("a")}),
             0.0f);
  t.switchprobability = 0.0f;

  kit.crowd(s.anchor("b"), 45.0f, kit.bystanders(14, 2));
  kit.traffic(4);
  kit.flight(s.anchor("b") + zv::Vec3(0.0f, 1.2f, 0.0f));
}
