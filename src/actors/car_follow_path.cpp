/*
 * Moves a car straight towards its current path point by at most speed units per update, and gives
 * the rigidbody, if there is one, the same position.
 */
#include "actors/car_follow_path.hpp"

#include "platform/math/math.hpp"
#include "platform/object/register.hpp"
#include "platform/physics/rigidbody.hpp"

void CarFollowPath::update() {
  if (target.empty()) return;
  // An index outside the path, such as 5 on a three-point path, restarts at the first point.
  if (current < 0 || current >= static_cast<int>(target.size())) current = 0;
  zv::GameObject* point = target[static_cast<size_t>(current)].get();
  if (!point) return;
  const zv::Vec3 p = transform().position();
  const zv::Vec3 q = point->transform().position();
  // After the last point the index wraps: with three points, (2 + 1) % 3 is 0.
  if (zv::approxEqual(p, q)) {
    // One frame is spent standing on the point before the next one is aimed at.
    current = (current + 1) % static_cast<int>(target.size());
    return;
  }
  const zv::Vec3 next = zv::moveTowards(p, q, speed);
  transform().setPosition(next);
  if (zv::Rigidbody* body = getComponent(body_)) body->movePosition(next);
}

ZV_REGISTER(CarFollowPath) {
  b.field("speed", &CarFollowPath::speed);
  b.field("current", &CarFollowPath::current);
}
