// The clips every person of the city plays and the default state machine
// that fires them by the triggers "walk", "run", "idle", "idle2", "text",
// "talk", "scaredlook", "death" and "applause". The clips move the bones of
// humanoid.hpp by name.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/anim/anim_clip.hpp"
#include "platform/anim/animator.hpp"

namespace zv {

// The shared clips: idle, idle2, walk, run, text, talk, scaredlook, death,
// applause, WalkForward, RunForward, ShootStraight, Idle, and the names the
// gunmen ask for besides ("Idle2", "Run", "shoot" play idle2, run and
// ShootStraight).
const std::vector<AnimClipRef>& humanoidClips();
AnimClipRef humanoidClip(std::string_view name);
// Names a clip player on a person answers to, with the clip each plays.
const std::vector<std::pair<std::string, std::string>>& humanoidClipAliases();

// The default state machine: one state per clip of the lower-case set, every
// trigger of the same name leads there from any state; "death" is final.
// "scaredlook" does not stop someone running (the fright comes before the
// flight, not after it), so a fleeing person fired both every frame runs.
AnimatorControllerRef humanoidController();

}  // namespace zv
