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
  zv::GameObject* missionPanel = nullptr;
  zv::Button* pauseButton = nullptr;
  zv::Button* openInstructionsButton = nullptr;
  zv::Button* closeInstructionsButton = nullptr;
  zv::Slider* healthSlider = nullptr;
  zv::Text* clockText = nullptr;
  zv::GameObject* ammoBox = nullptr;
  zv::Text* enemiesText = nullptr;
  zv::Text* carHitsText = nullptr;
  zv::GameObject* ammoBar = nullptr;  // seven bullet icons "0" to "6"
  zv::Button* fireButton = nullptr;
  zv::Button* skipButton = nullptr;

  // Top bar: coins and energy.
  zv::GameObject* topBar = nullptr;
  zv::Text* coinsText = nullptr;
  zv::Button* plusCoinsButton = nullptr;
  zv::GameObject* energyBars = nullptr;  // ten bar images "0" to "9"
  zv::Button* plusEnergyButton = nullptr;

  // Briefing.
  zv::GameObject* briefingPanel = nullptr;
  zv::Text* briefingTitle = nullptr;
  zv::Text* briefingSubtitle = nullptr;
  zv::Text* briefingText = nullptr;
  zv::Text* targetCardText = nullptr;
  zv::Text* briefingLookText = nullptr;  // how the target looks
  zv::Button* startMissionButton = nullptr;

  // Pause.
  zv::GameObject* pausePanel = nullptr;
  zv::Text* pausedTitleText = nullptr;
  zv::Text* pausedSubtitleText = nullptr;
  zv::Text* pausedBriefingText = nullptr;
  zv::Text* pausedLookText = nullptr;
  zv::Text* colourHitTexts[7] = {};  // black, red, yellow, blue, white, brown, grey
  zv::Button* resumeButton = nullptr;
  zv::Button* pauseRestartButton = nullptr;
  zv::Button* pauseMenuButton = nullptr;
  zv::Button* pauseSettingsButton = nullptr;

  zv::GameObject* instructionsPanel = nullptr;
  zv::Button* instructionsPanelCloseButton = nullptr;

  // Won.
  zv::GameObject* wonPanel = nullptr;
  zv::Text* wonLevelText = nullptr;
  zv::Text* wonCarHitsText = nullptr;
  zv::Text* wonEnemyHitsText = nullptr;
  zv::Text* wonRewardText = nullptr;
  zv::Button* wonRestartButton = nullptr;
  zv::Button* wonMenuButton = nullptr;
  zv::Button* nextLevelButton = nullptr;

  // Lost.
  zv::GameObject* lostPanel = nullptr;
  zv::Text* lostReasonText = nullptr;
  zv::Text* lostCarHitsText = nullptr;
  zv::Text* lostEnemyHitsText = nullptr;
  zv::Text* lostRewardText = nullptr;
  zv::Button* lostRestartButton = nullptr;
  zv::Button* lostMenuButton = nullptr;

  // Pop-ups.
  zv::GameObject* healthDownPanel = nullptr;
  zv::GameObject* innocentShotPanel = nullptr;
  zv::GameObject* outOfAmmoPanel = nullptr;
  zv::Text* outOfAmmoText = nullptr;
  zv::GameObject* outOfEnergyPanel = nullptr;
  zv::Button* outOfEnergyVideoButton = nullptr;
  zv::Button* outOfEnergyCloseButton = nullptr;
  zv::GameObject* timeUpPanel = nullptr;
  zv::Button* timeUpOkButton = nullptr;
  zv::GameObject* plusCoinsPanel = nullptr;
  zv::Button* coinsVideoButton = nullptr;
  zv::Button* coinsCloseButton = nullptr;

  // The mini-map layer (its own canvas, hidden while paused).
  zv::GameObject* miniMap = nullptr;
};

MissionScreens buildMissionScreens(zv::World& world);
