// Mission 8, "The Runner": the prison breaker runs across the park towards
// the east road with two men chasing him; the chase badge flashes on the
// mission screen.
#include "actors/chased_runner.hpp"
#include "actors/player_nav.hpp"
#include "core/game_keys.hpp"
#include "platform/ui/image.hpp"
#include "scenes/missions/mission_kit.hpp"

namespace {

// The run: a long zig-zag through the park, ending in the escape zone.
std::vector<zv::Vec3> runRoute(const MissionSite& s) {
  return {s.anchor("a"), s.anchor("b") + zv::Vec3(-14.0f, 0, 14.0f), s.gathering, s.anchor("b"),
          s.anchor("c") + zv::Vec3(-10.0f, 0, 12.0f), s.anchor("c"), s.anchor("d"), s.escape};
}

}  // namespace

void buildMission8(MissionKit& kit) {
  const MissionSite& s = kit.site;
  kit.escape(s.escape);

  zv::HumanoidLook look = looks::bystander(kit.rng);
  look.name = "Runner";
  look.shirt = {0.9f, 0.45f, 0.1f};  // the prison's orange
  look.trousers = {0.85f, 0.42f, 0.1f};
  // Striped like prison clothes, and the only man running ahead of two others.
  look.pattern = zv::ShirtPattern::Stripes;
  look.patternColor = {0.25f, 0.2f, 0.18f};
  zv::GameObject& runner = kit.person(look, tags::target(8), s.anchor("start"), 140.0f, 3.2f);
  runner.setName("Runner");
  PlayerNav& run = runner.addComponent<PlayerNav>();
  for (auto& p : kit.route("RunnerSpot", runRoute(s))) run.points.emplace_back(&p->gameObject());
  if (kit.wiring.chaseImage) {
    chasedrunner& chase = runner.addComponent<chasedrunner>();
    chase.showoff = kit.wiring.chaseImage;
  }

  // The chasers keep to the same line some way behind.
  for (int i = 0; i < 2; ++i) {
    zv::HumanoidLook c = looks::bystander(kit.rng);
    c.shirt = {0.12f, 0.18f, 0.32f};
    c.cap = true;
    zv::GameObject& chaser = kit.person(c, std::string(tags::other), s.anchor("start") + zv::Vec3(-6.0f - 4.0f * i, 0, 6.0f),
                                        140.0f, 2.6f - 0.2f * i);
    chaser.setName("Chaser" + std::to_string(i));
    PlayerNav& nav = chaser.addComponent<PlayerNav>();
    nav.points = run.points;
  }

  kit.crowd(s.gathering, 40.0f, kit.bystanders(10, 3));
  kit.traffic(3);
  kit.flight(s.anchor("b") + zv::Vec3(0.0f, 1.2f, 0.0f));
}
