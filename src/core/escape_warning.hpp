// The warning that the mission's target is making for his escape point: from
// the moment his route leads there (running, or still getting up to run)
// until he is hit or gone, "TARGET ESCAPING"
// stands under the top bar with the metres he still has to go, and an arrow
// points at him: over his head, towards where he runs, while he is in the
// picture; at the edge of the screen, towards him, while he is not. Reads the
// target's agent and draws; it changes nothing.
#pragma once

#include <vector>

#include "platform/math/math.hpp"
#include "platform/object/component.hpp"
#include "platform/object/ref.hpp"

namespace zv {
class Camera;
class NavMeshAgent;
}  // namespace zv

class EscapeWarning : public zv::Component {
  ZV_COMPONENT(EscapeWarning)
 public:
  static constexpr const char* kText = "TARGET ESCAPING";
  // A route whose end lies this close to the escape point leads there.
  static constexpr float kNearEscape = 4.0f;

  zv::Ref<zv::GameObject> screen;  // the mission screen: drawn only while it is up
  std::vector<zv::Ref<zv::GameObject>> covers;  // cards over it

  // What it shows now (read by scripts and tests; it sets them itself).
  bool escaping = false;
  float metresLeft = 0.0f;

  // Where the arrow goes for a target at `screenPoint` (pixels, y from the
  // top; `inFront` false when he is behind the view): on him, or pulled in to
  // the edge inset by `margin`. Also the way it points, a unit vector.
  struct Arrow {
    zv::Vec2 at{0.0f};
    zv::Vec2 dir{0.0f, 1.0f};
    bool onScreen = false;
  };
  static Arrow arrowFor(zv::Vec2 screenPoint, bool inFront, zv::Vec2 screenSize, float margin);

  void start() override;
  void update() override;
  void onGui() override;

 private:
  bool visibleNow() const;

  zv::Ref<zv::GameObject> target_;
  zv::Ref<zv::NavMeshAgent> agent_;
  zv::Vec3 escape_{0.0f};
  bool hasEscape_ = false;
};
