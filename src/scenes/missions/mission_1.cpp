// Mission 1, "Mobile Holder": the man in the green shirt stands texting in
// the central square, stepping between a few spots; a friend waits near him
// and the square is busy with people and cars.
#include "actors/patrol_walker.hpp"
#include "core/game_keys.hpp"
#include "scenes/missions/mission_kit.hpp"

void buildMission1(MissionKit& kit) {
  const MissionSite& s = kit.site;
  kit.escape(s.escape);

  zv::HumanoidLook look = looks::greenShirt();
  look.phone = true;  // the only phone in the square
  zv::GameObject& texter = kit.person(look, tags::target(1), s.anchor("start"), 180.0f, 1.0f);
  texter.setName("Texter");
  Target_L1& t = texter.addComponent<Target_L1>();
  // Long stops to read and type; short walks between them.
  kit.patrol(t, kit.route("TexterSpot", {s.anchor("start"), s.anchor("b"), s.anchor("d")}), 9.0f);

  zv::GameObject& friendObj = kit.person(looks::bystander(kit.rng), std::string(tags::other),
                                         s.anchor("a"), 40.0f, 1.0f);
  friendObj.setName("Friend");
  A1_L1_Script& f = friendObj.addComponent<A1_L1_Script>();
  kit.patrol(f, kit.route("FriendSpot", {s.anchor("a"), s.anchor("c")}), 6.0f);

  std::vector<zv::Ref<zv::GameObject>> people = kit.bystanders(12, 4);
  kit.crowd(s.focus, 34.0f, std::move(people));
  kit.traffic(4);
  kit.flight(s.anchor("start") + zv::Vec3(0.0f, 1.2f, 0.0f));
}
