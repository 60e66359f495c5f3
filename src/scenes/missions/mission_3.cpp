// Mission 3, "The Sniper": four gunmen hold the roofs around the court below
// the rifle. They walk their roofs calmly until the first of them falls;
// then every one of them runs between his two covers and shoots back. There
// is no crowd here, so nothing but a gunman's body counts towards the four.
#include "enemies/enemies_archive.hpp"
#include "scenes/missions/mission_kit.hpp"

void buildMission3(MissionKit& kit) {
  const MissionSite& s = kit.site;
  kit.quietFinishZone(s.escape);
  EnemiesActive& list = kit.group.addComponent<EnemiesActive>();
  for (int roof = 0; roof < 4; ++roof) list.enemies.emplace_back(&kit.rooftopGunman(roof, roof % 2 == 0 ? 1.0f : -1.0f));
  kit.introFocus(s.focus);
  kit.flight(s.focus + zv::Vec3(0.0f, 12.0f, 0.0f));
}
