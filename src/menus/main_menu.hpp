// The main menu of the menu scene: rating prompt, music, quit, share, and
// the rewarded-video requests for coins and energy.
#pragma once

#include "platform/object/component.hpp"

class MainMenu : public zv::Component {
  ZV_COMPONENT(MainMenu)
 public:
  // The main menu that started last; still names it (as empty) after the
  // gameplay scene has replaced the menu.
  static zv::Ref<MainMenu> instance;
};
