/*
 * Edits a line's points and keeps the line listed with the world's RenderSystem while it is
 * enabled. Points are stored as given; worldPoints() converts local ones anew on each call.
 */
#include "platform/render/line_renderer.hpp"

#include <algorithm>

#include "platform/object/register.hpp"
#include "platform/render/render_system.hpp"

namespace zv {

ZV_REGISTER_AS(zv::LineRenderer, "LineRenderer") {
  b.op("setPositionCount", &LineRenderer::setPositionCount).limit(0, LineRenderer::kMaxPositions);
  b.field("useWorldSpace", &LineRenderer::useWorldSpace);
  b.field("width", &LineRenderer::width);
  b.field("color", &LineRenderer::color);
  b.field("alpha", &LineRenderer::alpha);
}

// Points that remain keep their values. Added ones sit at zero until setPosition() fills them, and
// shrinking drops points from the end.
void LineRenderer::setPositionCount(int n) {
  points.resize(static_cast<size_t>(std::clamp(n, 0, kMaxPositions)), Vec3(0.0f));
}

void LineRenderer::setPosition(int index, const Vec3& p) {
  if (index >= 0 && index < positionCount()) points[static_cast<size_t>(index)] = p;
}

std::vector<Vec3> LineRenderer::worldPoints() const {
  if (useWorldSpace) return points;
  std::vector<Vec3> out;
  out.reserve(points.size());
  for (const Vec3& p : points) out.push_back(transform().transformPoint(p));
  return out;
}

void LineRenderer::onEnable() { renderSystem(world()).add(this); }
void LineRenderer::onDisable() {
  if (auto* rs = world().findSystem<RenderSystem>()) rs->remove(this);
}

}  // namespace zv
