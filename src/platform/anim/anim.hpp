// Animation: clips of keyframed bone transforms, the clip player (play,
// cross-fade, queue, normalised time), the state machine fired by named
// triggers with state-enter hooks, the procedural person and rifle with their
// clips, ragdoll templates and pose copying. Players are sampled after every
// component's frame step, on game time. Game code includes this header.
//
//   GameObject& man = zv::buildHumanoid(world, look);        // Animator
//   man.getComponent<zv::Animator>()->setTrigger("walk");
//   auto& rifle = zv::buildRifleRig(world, zv::rifleLook(0)); // Animation
//   auto* a = rifle.getComponent<zv::Animation>();
//   a->crossFade("Bolt", 0.5f);
//   if (a->normalizedTime("Bolt") > 0.35f) { /* throw the case out */ }
#pragma once

#include "platform/anim/anim_clip.hpp"
#include "platform/anim/anim_system.hpp"
#include "platform/anim/animation.hpp"
#include "platform/anim/animator.hpp"
#include "platform/anim/humanoid.hpp"
#include "platform/anim/rifle_rig.hpp"
