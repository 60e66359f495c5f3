// The crowd archive of a mission: the crowd's alarm and its crying sound.
#pragma once

#include "platform/object/component.hpp"

namespace zv {
class AudioSource;
}

class AudiencesArchive : public zv::Component {
  ZV_COMPONENT(AudiencesArchive)
 public:
  static zv::Ref<AudiencesArchive> instance;  // the crowd archive that started last

  // The crowd's crying; the mission controller stops it at the result.
  zv::Ref<zv::AudioSource> audcrysnd;
};
