// A bystander of the crowd: patrols its route like the targets, but never
// reads the alarm itself (the crowd archive switches it off and sends it
// running), sinks into the ground after death, and blows up at a blast.
#pragma once

#include "actors/patrol_walker.hpp"
#include "platform/object/prefab.hpp"

class Audience : public PatrolWalker {
  ZV_COMPONENT(Audience)
 public:
  Audience();

  static zv::Ref<Audience> instance;  // the bystander that started last

  bool reducebaseoffset = false;  // the body has begun to sink
  // The blast effect; the finish zone also uses it when the bomber arrives.
  zv::PrefabRef explosion;

  void start() override;
  void baseoffset() { reducebaseoffset = true; }
  void explode() { blowUp(explosion); }

 protected:
  void explodeNow() override { explode(); }
  bool* sinkingFlag() override { return &reducebaseoffset; }
};
