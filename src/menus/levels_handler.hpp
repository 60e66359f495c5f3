// The level selection of the menu scene: ten mission cards paged one at a
// time, their briefing, reward and recommended bullets, the unlock by the
// highest mission won, the energy charge of a start with its refusal, and the
// background load of the gameplay scene behind a loading overlay. Holds the
// run's mission number.
#pragma once

#include <memory>
#include <optional>

#include "platform/object/component.hpp"

namespace zv {
class AudioSource;
class Button;
class Text;
struct AsyncLoad;
struct Task;
}  // namespace zv

// What a mission card says: its briefing, and from the mission's own row the
// coins a win pays and the bullets it gives, which the card recommends.
struct LevelCard {
  const char* briefing;
  int reward;
  int bullets;
};

class LevelsHandler : public zv::Component {
  ZV_COMPONENT(LevelsHandler)
 public:
  static constexpr const char* kLoading = "Loading...";
  static constexpr const char* kOutOfEnergy = "Sorry, Your Nergy is empty!";
  // The card of missions 1 to 10; empty for any other number.
  static std::optional<LevelCard> cardFor(int mission);

  static zv::Ref<LevelsHandler> instance;
  // The mission being played, 1 to 10 (0 before the first card press).
  static int lvl;
  static int energycnt;  // working copy of the used-energy count
  static int levelcnt;   // kept for the card container; no operation uses it

  zv::Ref<zv::GameObject> mainpanel;
  zv::Ref<zv::GameObject> levelpanel;
  zv::Ref<zv::GameObject> levels;  // the ten cards as children 0-9; each card's child 1 is its lock
  zv::Ref<zv::Text> totalscoretxt;
  zv::Ref<zv::Text> totalcoinstxt;
  int totalscore = 0;
  int totalcoins = 0;
  bool loadScene = false;  // a mission load has begun
  int scene = 2;           // build index a mission start loads
  zv::Ref<zv::Text> loadingText;
  zv::Ref<zv::GameObject> loadingimg;
  zv::Ref<zv::AudioSource> btnsnd;
  bool once = false;
  int lvlcnt = 1;  // the mission whose card is shown
  zv::Ref<zv::Text> lvlcnttxt;
  zv::Ref<zv::Text> desctagtxt;
  zv::Ref<zv::Text> rewardtxt;
  zv::Ref<zv::Text> recommendedbulletstxt;
  int recommendbullets = 0;
  zv::Ref<zv::GameObject> energybars;  // children 0-9: an enabled image is a full bar
  bool lvlclicked = false;
  zv::Ref<zv::GameObject> outenergypanel;
  zv::Ref<zv::Button> plusenergybtn;
  zv::Ref<zv::GameObject> videoskippanel;
  zv::Ref<zv::GameObject> videonetworkerrorpanel;

  void start() override;
  void update() override;

  void LevelsInput(int l);
  void Next();
  void previous();
  void OnCrossOutEnergyPnl();
  void innup();
  zv::Task LoadNewScene();

  // The load under way, once a card started one (tests read its flag).
  const std::shared_ptr<zv::AsyncLoad>& pendingLoad() const { return load_; }

 private:
  void hideAllCards();
  std::shared_ptr<zv::AsyncLoad> load_;
};
