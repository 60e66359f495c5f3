// Animation: clips of keyframed bone transforms built by ClipBuilder, the
// clip player (play, cross-fade, queue, normalised time), the state machine
// fired by named triggers with state-enter hooks, and pose copying.
// Players are sampled after every component's frame step, on game time.
// Game code includes this header; the game's own models and clips are built
// with it on the game side.
//
//   auto* a = door.addComponent<zv::Animation>();
//   a->addClip(zv::ClipBuilder("Open", 1.0f, zv::WrapMode::Once)
//                  .rot("Leaf", 0.0f, {0, 0, 0}).rot("Leaf", 1.0f, {0, 90, 0}).build());
//   a->crossFade("Open", 0.25f);
//   if (a->normalizedTime("Open") > 0.5f) { /* half open */ }
#pragma once

#include "platform/anim/anim_clip.hpp"
#include "platform/anim/anim_system.hpp"
#include "platform/anim/animation.hpp"
#include "platform/anim/animator.hpp"
