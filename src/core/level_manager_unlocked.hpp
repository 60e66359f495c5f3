// A level button that opens a scene by name, locked (inert, lock icon shown)
// while its level is above the highest released level.
#pragma once

#include <string>

#include "platform/object/component.hpp"

namespace zv {
class Image;
}

class LevelManagerUnlocked : public zv::Component {
  ZV_COMPONENT(LevelManagerUnlocked)
 public:
  int Level = 0;                // the level this button opens
  zv::Ref<zv::Image> Image;     // the lock icon
  std::string LevelString;      // scene name last chosen through this button

  void start() override;
  void Levellocked();
  void Levelunlocked();
  void LevelSelect(std::string _level);
};
