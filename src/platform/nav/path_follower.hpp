// Moves its object along authored waypoints at a speed that may change on any
// frame, facing the direction of travel. Waypoints are either fixed positions
// or scene objects whose current positions are used (when both are given,
// the objects win). The class keeps a reference to the follower created last,
// which some characters use to set the speed of the path they ride on.
#pragma once

#include <vector>

#include "platform/math/math.hpp"
#include "platform/object/component.hpp"
#include "platform/object/ref.hpp"

namespace zv {

class GameObject;

class PathFollower : public Component {
  ZV_COMPONENT(PathFollower)
 public:
  enum class EndMode { Loop = 0, PingPong = 1, Once = 2 };

  static Ref<PathFollower> last;  // the follower created last; empty once it is gone

  std::vector<Vec3> points;
  std::vector<Ref<GameObject>> pointObjects;
  float speed = 1.0f;            // units/s along the path; 0 stands still
  EndMode endMode = EndMode::Loop;
  bool faceTravel = true;        // turn the object to its direction of travel
  float turnSpeed = 0.0f;        // degrees/s; 0 turns at once
  bool startAtFirstPoint = false;  // jump to the first point on start instead of walking to it

  // Index of the waypoint walked to, and the direction through the list.
  int targetIndex = 0;
  bool forward = true;
  bool finished = false;         // Once: the last point was reached

  int pointCount() const;
  Vec3 pointAt(int index) const;

  void awake() override;
  void start() override;
  void update() override;

 private:
  void advanceTarget();
};

}  // namespace zv
