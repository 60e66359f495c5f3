// A level button that loads a scene by name and releases a level: the
// highest released level is kept for the run and stored under "Level".
#pragma once

#include <string>

#include "platform/object/component.hpp"

class ButtonSettings : public zv::Component {
  ZV_COMPONENT(ButtonSettings)
 public:
  static int releasedLevelStatic;  // highest released level; 1 until "Level" says more

  int releasedLevel = 0;  // the level this button releases
  std::string nextLevel;  // the scene this button loads

  void awake() override;
  void ButtonNextLevel();
  void ButtonMenu();
};
