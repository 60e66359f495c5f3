// A bystander running for the escape point once the crowd is alarmed. The
// crowd archive adds it at run time, beside the bystander's own (switched
// off) patrol behaviour.
#pragma once

#include "platform/object/component.hpp"

namespace zv {
class Animator;
class NavMeshAgent;
}  // namespace zv

class NPCMove : public zv::Component {
  ZV_COMPONENT(NPCMove)
 public:
  static constexpr float kRunSpeed = 0.5f;
  static constexpr float kRunDelay = 5.0f;

  static zv::Ref<NPCMove> instance;  // the fleeing person that started last

  zv::Ref<zv::GameObject> _destination;  // the escape point
  zv::Ref<zv::NavMeshAgent> _navAgent;
  zv::Ref<zv::Animator> anim;
  bool isdead = false;
  bool reducebaseoffset = false;

  void SetDestination();
  void baseoffset() { reducebaseoffset = true; }

  void start() override;
  void update() override;
  void onTriggerEnter(zv::Collider& other) override;

 private:
  bool inert_ = false;  // no agent: stands still
};
