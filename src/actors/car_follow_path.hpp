// A car driving its path point to point, in a loop. The step is a distance
// per frame (not per second), as the level's car speeds were tuned that way.
#pragma once

#include <vector>

#include "platform/object/component.hpp"
#include "platform/object/ref.hpp"

namespace zv {
class Rigidbody;
}

class CarFollowPath : public zv::Component {
  ZV_COMPONENT(CarFollowPath)
 public:
  std::vector<zv::Ref<zv::GameObject>> target;  // the path, in driving order
  float speed = 0.0f;  // world units per frame
  int current = 0;     // index in `target` of the point driven to

  void update() override;

 private:
  zv::Ref<zv::Rigidbody> body_;  // looked up again only once it went
};
