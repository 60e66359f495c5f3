// The menu music switch: plays or stops the menu music and stores the choice
// under "Music" (off on a fresh install). The on button shows while the music
// is off, the off button while it plays.
#pragma once

#include "platform/object/component.hpp"

namespace zv {
class AudioSource;
}

class MusicHandler : public zv::Component {
  ZV_COMPONENT(MusicHandler)
 public:
  zv::Ref<zv::AudioSource> mainmusic;
  zv::Ref<zv::GameObject> musicbtnon;
  zv::Ref<zv::GameObject> musicbtnoff;
  int music = 0;  // the stored switch read at start

  void start() override;
  void MusicOn();
  void MusicOff();
};
