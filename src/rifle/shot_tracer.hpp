// The bright trail of a bullet in flight, drawn over the view so it reads
// through the scope at any zoom (a streak of a few pixels whatever the
// distance), and the path each bullet flew, kept for the kill camera.
// Bullets tell it when they leave the muzzle; it samples where they are on
// every frame. Presentation only: it reads the bullets and moves nothing.
#pragma once

#include <vector>

#include "platform/math/math.hpp"
#include "platform/object/component.hpp"
#include "platform/object/ref.hpp"
#include "platform/ui/ui_types.hpp"

namespace zv {
class ActionCamera;
class Camera;
}  // namespace zv

class ShotTracer : public zv::Component {
  ZV_COMPONENT(ShotTracer)
 public:
  float trailLength = 40.0f;  // world units of trail behind the bullet
  float fadeSeconds = 0.25f;  // real seconds a trail lingers once its bullet is gone
  float width = 4.5f;         // pixels on the 1280 x 720 screen the HUD is laid out for
  zv::Color color{1.0f, 0.74f, 0.22f, 1.0f};
  zv::Ref<zv::ActionCamera> actionCamera;  // while it shows a shot, no trails are drawn

  // A bullet left the muzzle at its current position.
  void track(zv::GameObject& bullet);
  // The points the bullet has been seen at, oldest first; empty if unknown.
  std::vector<zv::Vec3> pathOf(const zv::GameObject& bullet) const;

  // A trail as it is drawn this frame: screen pixels, y from the top.
  struct Streak {
    zv::Vec2 head, tail;
    float alpha = 1.0f;
  };
  // The trails to draw through `cam` now (empty while the action camera shows a shot).
  std::vector<Streak> streaks(const zv::Camera& cam) const;
  size_t tracked() const { return flights_.size(); }

  void update() override;
  void onGui() override;

 private:
  struct Flight {
    zv::Ref<zv::GameObject> bullet;
    const zv::GameObject* id = nullptr;  // kept to answer pathOf once the bullet is gone
    std::vector<zv::Vec3> path;
    zv::Vec3 dir{0.0f, 0.0f, 1.0f};
    double goneAt = -1.0;  // real time the bullet went, else -1
  };
  void sample(Flight& f);
  std::vector<Flight> flights_;
};
