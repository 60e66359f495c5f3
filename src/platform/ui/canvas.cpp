#include "platform/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/ui/ui_system.hpp"

ZV_REGISTER_AS(zv::Canvas, "Canvas") {
  b.field("sortingOrder", &zv::Canvas::sortingOrder);
  b.field("referenceResolution", &zv::Canvas::referenceResolution);
  b.field("matchWidthOrHeight", &zv::Canvas::matchWidthOrHeight);
}

namespace zv {

float Canvas::scaleFactor(Vec2 screen) const {
  if (screen.x <= 0.0f || screen.y <= 0.0f || referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f)
    return 1.0f;
  if (scaleMode == CanvasScale::Expand)
    return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
  // Blending in log space keeps a wide and a tall screen of the same area at
  // the same scale, which a straight average of the two ratios would not.
  float w = std::log2(screen.x / referenceResolution.x);
  float h = std::log2(screen.y / referenceResolution.y);
  float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  return std::exp2(w + (h - w) * m);
}

float Canvas::scaleFactor() const { return scaleFactor(screenSize()); }

Vec2 Canvas::screenSize() const { return engine().input().screenSize(); }

Rect Canvas::canvasRect() const {
  Vec2 s = screenSize();
  float k = scaleFactor(s);
  return {0.0f, 0.0f, s.x / k, s.y / k};
}

void Canvas::awake() {
  world().system<UiSystem>().addCanvas(*this);
  registeredIn_ = &world();
}

void Canvas::update() {
  if (registeredIn_ == &world()) return;
  world().system<UiSystem>().addCanvas(*this);
  registeredIn_ = &world();
}

void Canvas::onDestroy() {
  if (auto* ui = world().findSystem<UiSystem>()) ui->removeCanvas(*this);
}

}  // namespace zv
