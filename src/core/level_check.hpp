// The level set-up of the gameplay scene: lays out the chosen mission (its
// object group, ammunition bar, energy row, briefing, pause and target
// texts), keeps the enemies label and the top bar current, and starts the
// mission clock once the briefing is dismissed.
#pragma once

#include <vector>

#include "platform/object/component.hpp"
#include "platform/object/prefab.hpp"

namespace zv {
class AudioSource;
class Button;
class Text;
}  // namespace zv

class GameTimerScript;

class LevelCheck : public zv::Component {
  ZV_COMPONENT(LevelCheck)
 public:
  static constexpr const char* kPausedTitle = "Game Paused";

  static zv::Ref<LevelCheck> instance;
  static bool starttime;            // the mission clock runs
  static int totalenemiestoshoot;
  static int energycnt;             // used-energy count read at start

  zv::PrefabRef env;  // the city
  std::vector<zv::Ref<zv::GameObject>> level;  // one group per mission, index = mission - 1
  zv::Ref<zv::GameObject> instructionpanel;
  zv::Ref<zv::GameObject> gameplaypanel;
  zv::Ref<zv::Text> instructiontxt;
  zv::Ref<zv::Text> pauseddesctxt;
  zv::Ref<zv::Text> totalenemiestxt;
  zv::Ref<zv::Text> institletxt, insttitletxt1;
  zv::Ref<zv::Text> pausedtitletxt, pausedtitletxt1;
  zv::Ref<zv::GameObject> map;
  zv::Ref<zv::GameObject> Player;
  zv::Ref<zv::GameObject> refcam;
  zv::Ref<zv::Button> skipbtn;
  zv::Ref<zv::GameObject> energybars;  // children 0-9: an enabled image is a full bar
  zv::Ref<zv::GameObject> upperbar;
  zv::Ref<zv::Text> totalcoinstxt;
  zv::Ref<zv::AudioSource> btnstrtmsn;
  zv::Ref<zv::Text> targettxt;
  zv::Ref<zv::GameObject> magazine;  // children 0-6: the bullet icons
  zv::Ref<zv::Button> plusenrgybtn;
  zv::Ref<zv::GameObject> pluscoinpanel;
  // This screen asked for energy by video. It lives for the run, not on the
  // object: the video may finish after the gameplay scene has gone (or a
  // payout may come long after), and the ad manager's payout still reads it
  // then, as it reads the menu's requests. A fresh set-up clears it on
  // creation, which is when the object of a new visit would start with it off.
  static bool addenergy;

  void awake() override;
  void start() override;
  void update() override;

  static constexpr float kTallyHeight = 120.0f;  // the tally box with both rows

  void HideInstructionPanel();
  void Skipbtn();
  void RefOnPlusEnergybtn();
  void RefOnPlusCoinsbtn();
  void OnPlusCoinsPanel();
  void OnCrossCoinsPanel();

 private:
  void showEnemiesRow(bool on);
  zv::Ref<GameTimerScript> timer_;
  int shownCoins_ = -1;  // the balance the top bar shows
  // The tally of men down, as last written out, and the counts it shows.
  std::string shownTally_;
  int shownShot_ = 0, shownToShoot_ = 0;
};
