/*
 * Draws HUD lines as rows of discs and gives the factor that fits the 1280 x 720 layout to the
 * current screen.
 */
#include "rifle/hud_strokes.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/gui.hpp"

namespace hud {

void disc(zv::Vec2 at, float radius, const zv::Color& color) {
  static const zv::Sprite round = zv::Sprite::of(zv::SpriteShape::Circle);
  zv::gui::drawTexture(zv::Rect(at.x - radius, at.y - radius, 2.0f * radius, 2.0f * radius), round, color);
}

void stroke(zv::Vec2 a, zv::Vec2 b, float width, const zv::Color& color, int maxDiscs) {
  const float len = glm::length(b - a);
  const float r = std::max(width * 0.5f, 0.5f);
  // Discs a third of a width apart overlap into an even line.
  const int n = std::clamp(static_cast<int>(std::ceil(len / std::max(r * 0.66f, 0.5f))), 1, std::max(maxDiscs, 1));
  // n is at least 1, so the division holds even when a and b coincide.
  for (int i = 0; i <= n; ++i) disc(a + (b - a) * (static_cast<float>(i) / static_cast<float>(n)), r, color);
}

float scale() {
  const zv::Vec2 s = zv::gui::screenSize();
  if (s.x <= 0.0f || s.y <= 0.0f) return 1.0f;
  // The smaller ratio keeps the layout within both sides: 1920 x 720 gives min(1.5, 1.0) = 1.0.
  return std::min(s.x / 1280.0f, s.y / 720.0f);
}

}  // namespace hud
