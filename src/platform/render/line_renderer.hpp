// A line through two or more points, drawn as a flat ribbon that faces the
// camera (bullet tracers, laser sights, debug lines). Unlit.
#pragma once

#include <vector>

#include "platform/math/math.hpp"
#include "platform/object/component.hpp"

namespace zv {

class LineRenderer : public Component {
  ZV_COMPONENT(LineRenderer)
 public:
  std::vector<Vec3> points;
  bool useWorldSpace = true;  // false: points are local to the object
  float width = 0.05f;        // world units
  Vec3 color{1.0f, 0.9f, 0.5f};
  float alpha = 1.0f;

  // A tracer needs two points, a laser sight a handful; far past that a line
  // is a mistake that would only eat memory.
  static constexpr int kMaxPositions = 10000;

  int positionCount() const { return static_cast<int>(points.size()); }
  void setPositionCount(int n);  // [Limit: 0 .. kMaxPositions] outside: clamped
  void setPosition(int index, const Vec3& p);  // out of range: ignored
  // In world space whatever useWorldSpace says.
  std::vector<Vec3> worldPoints() const;

  void onEnable() override;
  void onDisable() override;
};

}  // namespace zv
