// The splash of the start scene: one second on the title, then the menu.
#pragma once

#include "platform/object/component.hpp"

class SplashScreen : public zv::Component {
  ZV_COMPONENT(SplashScreen)
 public:
  static constexpr float kSeconds = 1.0f;

  void start() override;
  void MainMenu();  // loads the menu scene
};
