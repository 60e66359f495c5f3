// Mission 9, "The Breifcase Holder": the man with the brown briefcase crosses
// the central square to his meeting, waits about it, then leaves by the
// south-west corner. Ninety seconds on the clock.
#include "actors/audience.hpp"
#include "actors/player_nav.hpp"
#include "core/game_keys.hpp"
#include "scenes/missions/mission_kit.hpp"

void buildMission9(MissionKit& kit) {
  const MissionSite& s = kit.site;
  kit.escape(s.escape);

  zv::GameObject& courier = kit.person(looks::brownBriefcase(), tags::target(9), s.anchor("start"), 170.0f, 1.1f);
  courier.setName("Courier");
  PlayerNav& walk = courier.addComponent<PlayerNav>();
  // Across the square, a slow turn round the meeting place, then away.
  const zv::Vec3 m = s.gathering;
  std::vector<zv::Vec3> route = {s.anchor("a"),  s.anchor("b"),  s.anchor("c"),  m + zv::Vec3(4, 0, 3),
                                 m + zv::Vec3(-3, 0, 4), m + zv::Vec3(-4, 0, -3), m + zv::Vec3(3, 0, -4),
                                 m + zv::Vec3(5, 0, 2),  s.escape};
  for (auto& p : kit.route("CourierSpot", route)) walk.points.emplace_back(&p->gameObject());

  // The contact he meets, pacing at the meeting place.
  zv::GameObject& contact = kit.person(looks::bystander(kit.rng), std::string(tags::other), m, 0.0f, 0.8f);
  contact.setName("Contact");
  Audience& c = contact.addComponent<Audience>();
  kit.patrol(c, kit.route("ContactSpot", {m, m + zv::Vec3(2, 0, 1)}), 6.0f);

  std::vector<zv::Ref<zv::GameObject>> people = kit.bystanders(12, 3);
  people.emplace_back(&contact);
  kit.crowd(s.anchor("b"), 40.0f, std::move(people));
  kit.traffic(4);
  kit.flight(s.anchor("b") + zv::Vec3(0.0f, 1.2f, 0.0f));
}
