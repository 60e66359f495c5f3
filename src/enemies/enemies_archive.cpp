#include "enemies/enemies_archive.hpp"

#include "core/game_keys.hpp"
#include "core/missions.hpp"
#include "core/save_score.hpp"
#include "enemies/gunman.hpp"
#include "menus/levels_handler.hpp"
#include "platform/object/register.hpp"
#include "platform/object/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/services/action_camera.hpp"
#include "platform/ui/slider.hpp"
#include "rifle/kill_camera.hpp"

bool EnemiesArchive::lastGunmanLeft(int mission, int shot) {
  const Mission* m = missions::find(mission);
  return m && shot == missions::actionCameraShot(*m);
}

void EnemiesArchive::update() {
  if (eney::shot >= 1) switchToAttack();
  if (lastGunmanLeft(LevelsHandler::lvl, eney::shot)) armActionCamera();
}

void EnemiesArchive::switchToAttack() {
  // Nothing makes gunmen during a mission, so the tagged ones are looked up
  // once; the list then only loses the ones that are gone.
  if (!found_) {
    enemyarchive.clear();
    for (zv::GameObject* g : world().findAllWithTag(tags::Enemy)) enemyarchive.emplace_back(g);
    found_ = true;
  }
  SaveScore* ctl = SaveScore::ins.get();
  zv::Slider* health = ctl ? ctl->playerhealthslider.get() : nullptr;
  const bool healthGone = health && health->value <= 0.0f;
  for (const zv::Ref<zv::GameObject>& entry : enemyarchive) {
    zv::GameObject* g = entry.get();
    if (!g || !g->activeInHierarchy()) continue;
    EnemyAI* attack = g->getComponent<EnemyAI>();
    if (attack) attack->setEnabled(true);
    if (eney* calm = g->getComponent<eney>()) calm->setEnabled(false);
    if (attack && healthGone) attack->setEnabled(false);
  }
}

void EnemiesArchive::armActionCamera() {
  if (!camera_)
    if (zv::GameObject* g = world().find(names::AS_ActionCamera)) camera_ = g->getComponent<zv::ActionCamera>();
  // The player may have switched the kill camera off; the scope's zoom panel
  // still goes, as it does with the camera on.
  if (zv::ActionCamera* cam = camera_.get(); cam && KillCamera::switchedOn()) {
    cam->setEnabled(true);
    cam->setFieldOfView(kActionFieldOfView);
  }
  if (zv::GameObject* panel = scopezoom.get(); panel && panel->activeSelf()) panel->setActive(false);
}

ZV_REGISTER(EnemiesArchive) {
  b.field("scopezoom", &EnemiesArchive::scopezoom);
}

ZV_REGISTER(EnemiesActive) {}
