// Mission 6, "The Sniper Holders": four snipers on the roofs round the yard
// and the spotter who watches for them from the low roof in between. The
// briefing speaks of the four snipers, but the spotter carries a rifle too:
// the mission is won when all five are down, which is why he is there.
#include "enemies/enemies_archive.hpp"
#include "scenes/missions/mission_kit.hpp"

void buildMission6(MissionKit& kit) {
  const MissionSite& s = kit.site;
  kit.quietFinishZone(s.escape);
  EnemiesActive& list = kit.group.addComponent<EnemiesActive>();
  for (int roof = 0; roof < 5; ++roof) {
    zv::GameObject& g = kit.rooftopGunman(roof, roof % 2 == 0 ? -1.0f : 1.0f);
    if (roof == 4) g.setName("Spotter");
    list.enemies.emplace_back(&g);
  }
  kit.introFocus(s.focus);
  kit.flight(s.focus + zv::Vec3(0.0f, 12.0f, 0.0f));
}
