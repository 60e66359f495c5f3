// Mission 7, "Suicide Bomber": the bomber walks from the south-east street
// to the crowd in front of the station. Reaching the crowd is his finish: the
// zone there blows him up, and the blast takes the people around with it.
#include "actors/patrol_walker.hpp"
#include "actors/way_points.hpp"
#include "core/game_handler.hpp"
#include "core/game_keys.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"
#include "scenes/explosion_prefab.hpp"
#include "scenes/missions/mission_kit.hpp"

namespace {

// The bomb's blast: the fireball with a volume tagged "Blast_L7" that blows
// up whoever it touches.
zv::PrefabRef bombBlast() {
  static const zv::PrefabRef blast = zv::makePrefab("BombBlast", [](zv::World& w) -> zv::GameObject& {
    zv::GameObject& fire = explosionPrefab()->build(w);
    zv::GameObject& volume = w.create("BlastVolume", &fire);
    volume.setTag(std::string(tags::Blast_L7));
    auto& sphere = volume.addComponent<zv::SphereCollider>();
    sphere.setIsTrigger(true);
    sphere.setRadius(7.0f);
    return fire;
  });
  return blast;
}

// Seconds the bomber waits at each corner of his way.
constexpr float kBomberWait = 160.0f;

}  // namespace

void buildMission7(MissionKit& kit) {
  const MissionSite& s = kit.site;
  // The finish zone is where he means to set the bomb off: at the edge of
  // the crowd, on his side of it, so he never has to push through people.
  const zv::Vec3 goal = s.gathering + zv::normalized(s.anchor("c") - s.gathering) * 7.0f;
  // The crowd runs from him to the far side of the square: that is the
  // mission's escape point, found first by its tag. His own finish zone at
  // the crowd's edge carries no tag, or the running crowd would pile onto it
  // and stand in his way.
  WayPoints& away = kit.point("EscapePoint_L7", s.crowdAreas.size() > 1 ? s.crowdAreas[1].center : s.escape);
  away.gameObject().setTag(tags::finish(7));
  zv::GameObject& zone = kit.world.create("FinishZone_L7", &kit.group);
  zone.transform().setPosition(goal);
  auto& box = zone.addComponent<zv::BoxCollider>();
  box.setIsTrigger(true);
  box.setSize({8.0f, 3.0f, 8.0f});
  box.setCenter({0.0f, 1.5f, 0.0f});
  zone.addComponent<GameHandler>();

  zv::HumanoidLook look = looks::bystander(kit.rng);
  look.name = "Bomber";
  look.shirt = {0.16f, 0.16f, 0.17f};
  look.backpack = true;  // the bomb
  look.propColor = {0.25f, 0.3f, 0.2f};
  look.cap = true;
  zv::GameObject& bomber = kit.person(look, tags::target(7), s.anchor("start"), 0.0f, 1.2f);
  bomber.setName("Bomber");
  TargetSuicider_L7& b = bomber.addComponent<TargetSuicider_L7>();
  b.explosion = bombBlast();
  // The list is walked from the start backwards: start, a, b, c, then the
  // crowd. He waits at each corner for the crowd to grow, long enough that a
  // quick player's clock can run out before he gets there, a slow one's not.
  kit.patrol(b, kit.route("BomberSpot", {s.anchor("start"), goal, s.anchor("c"), s.anchor("b"), s.anchor("a")}),
             kBomberWait);
  b.switchprobability = 0.0f;

  // The gathering: people standing and chatting, a few strolling.
  std::vector<zv::Ref<zv::GameObject>> people = kit.bystanders(8, 10, bombBlast());
  kit.crowd(s.gathering, 20.0f, std::move(people));
  kit.traffic(3);
  kit.flight(s.anchor("b") + zv::Vec3(0.0f, 1.2f, 0.0f));
}
