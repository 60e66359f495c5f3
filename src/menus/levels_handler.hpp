// The level selection of the menu scene: mission cards, energy charge, start
// of the gameplay scene. Holds the run's mission number.
#pragma once

#include "platform/object/component.hpp"

namespace zv {
class Button;
}

class LevelsHandler : public zv::Component {
  ZV_COMPONENT(LevelsHandler)
 public:
  // The mission being played, 1 to 10 (0 before the first card press).
  static int lvl;
  static int energycnt;
  static int levelcnt;  // kept for the card container; no operation uses it
  static zv::Ref<LevelsHandler> instance;

  zv::Ref<zv::GameObject> energybars;              // children 0-9: an enabled image is a full bar
  zv::Ref<zv::Button> plusenergybtn;               // asks for energy by video
  zv::Ref<zv::GameObject> videonetworkerrorpanel;  // shown when no rewarded video is ready
};
