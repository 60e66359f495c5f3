// The screens of the gameplay scene: mission screen, top bar, briefing,
// pause, in-mission instructions, result screens and the small pop-ups, laid
// out on a 1280 x 720 canvas that scales to the window. Only layout lives
// here; gameplay_scene.cpp hands the pieces to the mission core and binds
// the buttons.
#pragma once

#include "platform/object/game_object.hpp"

namespace zv {
class Button;
class Slider;
class Text;
class World;
}  // namespace zv

struct MissionScreens {
  zv::GameObject* canvas = nullptr;

  // Mission screen.
  zv::GameObject* gameplaypanel = nullptr;
  zv::Button* pausebtn = nullptr;
  zv::Button* oninstbtn = nullptr;
  zv::Button* offintbtn = nullptr;
  zv::Slider* health = nullptr;
  zv::Text* timer = nullptr;
  zv::Text* enemies = nullptr;
  zv::Text* carhits = nullptr;
  zv::GameObject* magazine = nullptr;  // seven bullet icons "0" to "6"
  zv::Button* shootbtn = nullptr;
  zv::Button* skipbtn = nullptr;

  // Top bar: coins and energy.
  zv::GameObject* upperbar = nullptr;
  zv::Text* coins = nullptr;
  zv::Button* pluscoinsbtn = nullptr;
  zv::GameObject* energybars = nullptr;  // ten bar images "0" to "9"
  zv::Button* plusenergybtn = nullptr;

  // Briefing.
  zv::GameObject* briefing = nullptr;
  zv::Text* briefTitle = nullptr;
  zv::Text* briefSubtitle = nullptr;
  zv::Text* briefText = nullptr;
  zv::Text* targetCard = nullptr;
  zv::Button* startbtn = nullptr;

  // Pause.
  zv::GameObject* pausepanel = nullptr;
  zv::Text* pausedTitle = nullptr;
  zv::Text* pausedSubtitle = nullptr;
  zv::Text* pausedText = nullptr;
  zv::Text* colourHits[7] = {};  // black, red, yellow, blue, white, brown, grey
  zv::Button* resumebtn = nullptr;
  zv::Button* pauseRestartbtn = nullptr;
  zv::Button* pauseMenubtn = nullptr;

  zv::GameObject* instpanel = nullptr;
  zv::Button* instClosebtn = nullptr;

  // Won.
  zv::GameObject* completepanel = nullptr;
  zv::Text* completedLevel = nullptr;
  zv::Text* wonCarHits = nullptr;
  zv::Text* wonEnemyHits = nullptr;
  zv::Text* wonReward = nullptr;
  zv::Button* wonRestartbtn = nullptr;
  zv::Button* wonMenubtn = nullptr;
  zv::Button* nextLevelbtn = nullptr;

  // Lost.
  zv::GameObject* gameoverpanel = nullptr;
  zv::Text* reason = nullptr;
  zv::Text* lostCarHits = nullptr;
  zv::Text* lostEnemyHits = nullptr;
  zv::Text* lostReward = nullptr;
  zv::Button* lostRestartbtn = nullptr;
  zv::Button* lostMenubtn = nullptr;

  // Pop-ups.
  zv::GameObject* playerdeadpanel = nullptr;
  zv::GameObject* wrongcarhitpanel = nullptr;
  zv::GameObject* outammopanel = nullptr;
  zv::Text* outammotxt = nullptr;
  zv::GameObject* outenergypanel = nullptr;
  zv::Button* outEnergyVideobtn = nullptr;
  zv::Button* outEnergyClosebtn = nullptr;
  zv::GameObject* timeuppanel = nullptr;
  zv::Button* okbtn = nullptr;
  zv::GameObject* pluscoinpanel = nullptr;
  zv::Button* coinsVideobtn = nullptr;
  zv::Button* coinsClosebtn = nullptr;

  // The mini-map layer (its own canvas, hidden while paused).
  zv::GameObject* map = nullptr;
};

MissionScreens buildMissionScreens(zv::World& world);
