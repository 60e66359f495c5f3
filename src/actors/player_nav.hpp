// A walker that loops through its points in order, for ever, at the speed
// its agent was given.
#pragma once

#include <vector>

#include "platform/object/component.hpp"

namespace zv {
class Animator;
class NavMeshAgent;
}  // namespace zv

class PlayerNav : public zv::Component {
  ZV_COMPONENT(PlayerNav)
 public:
  // Strictly closer than this (remaining path) counts as arrived.
  static constexpr float kArrivalDistance = 0.5f;

  std::vector<zv::Ref<zv::GameObject>> points;
  int destPoint = 0;
  zv::Ref<zv::NavMeshAgent> agent;
  zv::Ref<zv::Animator> anim;

  void GotoNextPoint();
  void start() override;
  void update() override;
};
