// The crowd archive of a mission: a sphere trigger around the square (the
// alarm volume), the crowd's alarm that the targets read, and the turn of
// every listed bystander into a fleeing person, once.
#pragma once

#include <vector>

#include "platform/object/component.hpp"

namespace zv {
class AudioSource;
class SphereCollider;
}  // namespace zv

class AudiencesArchive : public zv::Component {
  ZV_COMPONENT(AudiencesArchive)
 public:
  static zv::Ref<AudiencesArchive> instance;  // the crowd archive that started last

  std::vector<zv::Ref<zv::GameObject>> audiencearchive;  // the bystanders to send running
  bool ishit = false;  // the crowd alarm
  bool once = false;   // the bystanders have been turned
  // The crowd's crying; the mission controller stops it at the result.
  zv::Ref<zv::AudioSource> audcrysnd;

  void start() override;
  void update() override;
  void onTriggerEnter(zv::Collider& other) override;

 private:
  zv::Ref<zv::SphereCollider> volume_;
};
