// Fading a UI image in or out over time: the intro's presentation card and
// the runner's chase badge use the same sequence.
#pragma once

#include <functional>

#include "platform/object/ref.hpp"
#include "platform/schedule/task.hpp"

namespace zv {
class Image;
class Time;
}  // namespace zv

// Sets the alpha of `image` to `from`, then on every frame moves it by
// (frame time / `seconds`) towards `to` until it reaches or passes it; red,
// green and blue are kept. A frame longer than `seconds` gets there in one
// step, and the last step may overshoot. `reached` runs once the alpha got
// there; the sequence ends quietly when the image goes first.
zv::Task fadeImageAlpha(const zv::Time& time, zv::Ref<zv::Image> image, float seconds, float from, float to,
                        std::function<void()> reached = {});
