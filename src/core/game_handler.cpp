#include "core/game_handler.hpp"

#include <array>
#include <string_view>

#include "actors/audience.hpp"
#include "core/save_score.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"

zv::Ref<GameHandler> GameHandler::instance;

namespace {

// Every mission's escaping target counts, whichever mission runs.
constexpr std::array<std::string_view, 8> kEscapers = {
    "Target_L1", "Target_L2", "Target_L2nd", "Target_L4", "Target_L5", "Target_L8", "Target_L9", "Target_L10"};
constexpr std::string_view kBomber = "Target_L7";

}  // namespace

void GameHandler::start() { instance = this; }

void GameHandler::onTriggerEnter(zv::Collider& other) { touchedBy(other.gameObject()); }

void GameHandler::touchedBy(zv::GameObject& other) {
  const std::string& tag = other.tag();
  bool escaped = false;
  for (std::string_view t : kEscapers) escaped = escaped || tag == t;
  if (tag == kBomber) {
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
