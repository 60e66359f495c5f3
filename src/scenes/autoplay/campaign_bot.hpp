// The campaign bot: plays the whole game from the title as a player would,
// through the game's own buttons and touches only. It closes interstitials
// once their close button shows and skips the other videos, answers the rate
// prompt, buys and equips a rifle as soon as the coins reach its price, starts
// the highest unlocked mission from the level selection and hands the mission
// itself to the mission bot (AutoplayBot). A won mission goes on by its next
// level button, a lost one is restarted. When the energy is empty it watches a
// rewarded video to the end, or, with no advert network, waits on the level
// selection for the single bar that comes back with the clock.
//
// It prints the mission bot's line for every mission played and, after
// mission 10 is won (or when it gives up), one summary line; then it quits:
// 0 when all ten are won, 1 otherwise.
#pragma once

#include <set>
#include <string>

#include "platform/math/math.hpp"
#include "platform/object/component.hpp"
#include "platform/object/ref.hpp"

namespace zv {
class Engine;
class GameObject;
}
class AutoplayBot;

class CampaignBot : public zv::Component {
  ZV_COMPONENT(CampaignBot)
 public:
  // Seconds of game time (unscaled) before the bot gives the campaign up.
  double giveUpAfter = 20000.0;
  // Seconds between two presses on the menus, as a player takes them.
  float pressEvery = 0.4f;
  // Print the lines on standard output and quit at the end.
  bool quitAtEnd = true;

  // The tallies of the summary line.
  int starts = 0;   // missions started: card presses that spent energy, and restarts
  int videos = 0;   // rewarded videos watched to the end
  int played = 0;   // missions played to a result
  std::set<int> won;
  bool finished = false;
  std::string summary;

  static std::string formatSummary(int won, double seconds, int starts, int videos, int coins, int rifle);

  void start() override;
  void update() override;

 private:
  void press(const std::string& path);
  void pressAt(zv::Vec2 at);
  bool shown(const std::string& path) const;
  bool pressable(const std::string& path) const;
  // One step on each screen; true when it pressed something (or chose to wait).
  bool onAdvert();
  void onMenu();
  void onShop();
  void onLevels();
  void onMission();
  void finish();
  void say(const std::string& line);

  int tapFinger_ = -1;
  zv::Vec2 tapAt_{0.0f};
  double nextPress_ = 0.0;
  // The advert on top when last seen and how long it had been up.
  bool videoAsked_ = false;
  float videoSeen_ = -1.0f;
  zv::Ref<zv::GameObject> menu_;  // the menu's canvas, gone with its scene
  zv::Ref<AutoplayBot> mission_;
  bool missionTold_ = false;
};

// Puts the campaign bot into the loaded scene (it stays over scene loads).
CampaignBot& startCampaignBot(zv::Engine& engine);
