// The mission controller of the gameplay scene. It owns the running
// mission's flags, tests the win rule and the loss causes every frame, shows
// the won or lost screen after its grace delay, pays coins and score once,
// stores progress, and serves the buttons of the mission screens. Hits,
// escapes, the clock and the rifle report to it through its statics and,
// via `ins`, its public fields.
#pragma once

#include "platform/object/component.hpp"

namespace zv {
class AudioSource;
class Button;
class Slider;
class Text;
}  // namespace zv

class GameTimerScript;

class SaveScore : public zv::Component {
  ZV_COMPONENT(SaveScore)
 public:
  // Seconds of game time from the first frame of a result to its screen.
  static constexpr float kWonDelay = 7.0f;
  static constexpr float kLostDelay = 5.0f;
  // Coins paid for a won mission (its row's reward); 0 outside the table.
  static int rewardFor(int mission);
  // True when the win rule of `mission` holds for these flags and count.
  static bool winRuleHolds(int mission, bool targethited, bool targethited1, int shot);

  zv::Ref<zv::Text> carhitstxt;
  zv::Ref<zv::GameObject> gameplaypanel;
  zv::Ref<zv::GameObject> pausepanel;
  zv::Ref<zv::GameObject> completepanel;
  zv::Ref<zv::GameObject> gameoverpanel;
  zv::Ref<zv::GameObject> gameplayinstpanel;
  zv::Ref<zv::Text> completedlvltxt, totalcarshittxt, totalenemieshittxt, rewardstxt;
  zv::Ref<zv::Text> gmovrcrshttxt, gmovrenmshttxt, gmovrrewardstxt;
  zv::Ref<zv::Text> onwtbasisgmovr;  // reason of the loss
  zv::Ref<zv::Slider> playerhealthslider;  // 0-1, 1 full
  zv::Ref<zv::AudioSource> btnsnd, msncmpltsnd, msnfldsnd;
  int blackhit = 0, redhit = 0, yellowhit = 0, bluehit = 0, whitehit = 0, brownhit = 0, greyhit = 0;
  zv::Ref<zv::Text> blackhittxt, redhittxt, yellowhittxt, bluehittxt, whitehittxt, brownhittxt, greyhittxt;
  bool once = false;  // the result's one-time effects are done
  zv::Ref<zv::GameObject> playerdeadpanel;
  bool wrongcarhit = false;  // an innocent person was shot
  zv::Ref<zv::GameObject> wrongcarhitpanel;
  zv::Ref<zv::Button> Oninstbtn, Offintbtn;
  bool targethited = false;   // the mission's main target was hit
  bool targethited1 = false;  // the second man of mission 2 was hit
  zv::Ref<zv::GameObject> map;  // the mini-map; its UI layer hides while paused
  int energycnt = 0;            // used-energy count charged by the last restart
  zv::Ref<zv::GameObject> outenergypanel;
  zv::Ref<zv::GameObject> outammopanel;
  zv::Ref<zv::Button> shootbtn;

  static zv::Ref<SaveScore> ins;
  static bool gameover;
  static bool completelevel;
  static bool nextlevel;
  static bool ispaused;
  static bool isresume;
  static bool restartcnt;
  static int carhitscore;
  static int totalscore;
  static int coins;

  void awake() override;
  void start() override;
  void update() override;

  // Result screens, run as delayed calls.
  void CompleteLevel();
  void GameOver();

  // Buttons.
  void Pausebtn();
  void Resumebtn();
  void Restart();
  void NextLevel();
  void MainMenu();
  void OnInstbtn();
  void OnInstResumebtn();
  void OnInstbtn2();
  void OnCrossOutEnergyPnl();
  void showpanel();

 private:
  GameTimerScript* timer();
  void disableTimer();
  void setReason(const char* text);
  void stopCrowdCrying();
  void hideMiniMapMarker();

  zv::Ref<GameTimerScript> timer_;
};
