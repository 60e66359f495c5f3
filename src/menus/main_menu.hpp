// The main menu of the menu scene: rating prompt, music, quit, share, and
// the rewarded-video requests for coins and energy.
#pragma once

#include "platform/object/component.hpp"

class MainMenu : public zv::Component {
  ZV_COMPONENT(MainMenu)
 public:
  // The main menu that started last; reads as empty once the menu scene has
  // gone, so nothing may reach the menu's requests through it.
  static zv::Ref<MainMenu> instance;

  // The menu's rewarded-video requests (coins, energy). They must outlive the
  // menu object: the gameplay scene's plus-coins button asks for coins through
  // the menu after the menu scene is gone, and the ad manager's payout still
  // reads them then. So they live for the run; a fresh menu clears them when
  // it opens, which is when the menu object of a visit would have been made.
  static bool addcoins;
  static bool addenergy;
};
