// A bare mission counter with its own next and previous buttons: "n/10".
#pragma once

#include "platform/object/component.hpp"

namespace zv {
class Text;
}

class LevelSelection : public zv::Component {
  ZV_COMPONENT(LevelSelection)
 public:
  static zv::Ref<LevelSelection> instance;

  int lvlcnt = 1;
  zv::Ref<zv::Text> lvlcnttxt;
  zv::Ref<zv::Text> desctagtxt;  // placed with the counter; not written
  zv::Ref<zv::Text> rewardtxt;   // placed with the counter; not written

  void start() override;
  void update() override;
  void Next();
  void previous();
};
