/*
 * Loses the mission when a target enters the trigger volume. onTriggerEnter() passes the object to
 * touchedBy(), which checks its tag against all missions and raises SaveScore::gameover, the
 * static flag on which EscapeWarning also stops.
 */
#include "core/game_handler.hpp"

#include "actors/audience.hpp"
#include "core/missions.hpp"
#include "core/save_score.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"

zv::Ref<GameHandler> GameHandler::instance;

void GameHandler::start() { instance = this; }

void GameHandler::onTriggerEnter(zv::Collider& other) { touchedBy(other.gameObject()); }

void GameHandler::touchedBy(zv::GameObject& other) {
  const std::string& tag = other.tag();
  // Every mission's escaping target counts, whichever mission runs; a bomber
  // blows up where he arrives.
  bool escaped = false, bomber = false;
  for (const Mission& m : missions::all()) {
    // An empty tag would equal any mission tag left empty, so it is turned away before comparing.
    if (tag.empty()) break;
    if (tag == m.targetTag) (m.bomberTarget ? bomber : escaped) = true;
    if (tag == m.secondTargetTag) escaped = true;
  }
  if (bomber) {
    // Only the blast needs a bystander; the bomber is removed and the mission lost either way.
    if (Audience* bystander = Audience::instance.get(); bystander && bystander->explosion)
      world().instantiate(bystander->explosion, transform().position(), zv::kIdentity);
    world().destroy(other);
    escaped = true;
  }
  if (!escaped) return;
  targetnotdestroy = true;
  SaveScore::gameover = true;
}

ZV_REGISTER(GameHandler) {
  b.field("targetnotdestroy", &GameHandler::targetnotdestroy);
  b.staticField("instance", &GameHandler::instance);
}

ZV_STATIC_RESET { GameHandler::instance = nullptr; }
