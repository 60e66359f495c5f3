// Lines for the immediate-mode GUI, which draws only rectangles and sprites:
// a stroke is a row of discs close enough to read as one line. Pixels, y from
// the top, as the GUI measures.
#pragma once

#include "platform/math/math.hpp"
#include "platform/ui/ui_types.hpp"

namespace hud {

// A line from `a` to `b`, `width` pixels across; at most `maxDiscs` discs.
void stroke(zv::Vec2 a, zv::Vec2 b, float width, const zv::Color& color, int maxDiscs = 160);
// One disc of `radius` pixels round `at`.
void disc(zv::Vec2 at, float radius, const zv::Color& color);
// Pixels per pixel of the 1280 x 720 screen the HUD is laid out for.
float scale();

}  // namespace hud
