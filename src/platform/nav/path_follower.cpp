/*
 * Moves an object along waypoints by spending speed times frame time as distance on each update.
 * start() settles the first target, update() walks to it, and advanceTarget() picks the next
 * whenever a point is reached. targetIndex, forward and finished carry the progress between
 * frames.
 */
#include "platform/nav/path_follower.hpp"

#include "platform/engine/engine.hpp"
#include "platform/object/game_object.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"

ZV_REGISTER_AS(zv::PathFollower, "PathFollower") {
  using P = zv::PathFollower;
  b.field("speed", &P::speed);
  b.field("endMode", &P::endMode);
  b.field("faceTravel", &P::faceTravel);
  b.field("turnSpeed", &P::turnSpeed);
  b.field("startAtFirstPoint", &P::startAtFirstPoint);
  b.field("targetIndex", &P::targetIndex);
  b.field("forward", &P::forward);
  b.field("finished", &P::finished);
  b.staticField("last", &P::last);
}

namespace zv {

Ref<PathFollower> PathFollower::last;

ZV_STATIC_RESET { PathFollower::last = nullptr; }

// One entry in pointObjects is enough to override points, even if its object has gone; pointAt()
// chooses by the same test, so an index below this count fits the list it reads.
int PathFollower::pointCount() const {
  return static_cast<int>(pointObjects.empty() ? points.size() : pointObjects.size());
}

Vec3 PathFollower::pointAt(int i) const {
  if (pointObjects.empty()) return points[static_cast<size_t>(i)];
  // A waypoint object that has gone keeps the follower where it is headed
  // from: it counts as reached at once.
  if (GameObject* g = pointObjects[static_cast<size_t>(i)].get()) return g->transform().position();
  return transform().position();
}

void PathFollower::awake() { last = this; }

void PathFollower::start() {
  const int n = pointCount();
  if (n == 0) return;
  targetIndex = std::clamp(targetIndex, 0, n - 1);
  if (startAtFirstPoint) {
    transform().setPosition(pointAt(targetIndex));
    advanceTarget();
  }
}

void PathFollower::advanceTarget() {
  const int n = pointCount();
  if (n <= 1) {
    if (endMode == EndMode::Once) finished = true;
    return;
  }
  switch (endMode) {
    case EndMode::Loop:
      targetIndex = (targetIndex + 1) % n;
      break;
    // The direction turns before the step, so an end point is not targeted twice running: three
    // points give 0, 1, 2, 1, 0.
    case EndMode::PingPong:
      if (forward && targetIndex >= n - 1) forward = false;
      else if (!forward && targetIndex <= 0) forward = true;
      targetIndex += forward ? 1 : -1;
      break;
    case EndMode::Once:
      if (targetIndex >= n - 1) finished = true;
      else ++targetIndex;
      break;
  }
}

void PathFollower::update() {
  const int n = pointCount();
  if (n == 0 || finished || speed <= 0.0f) return;
  targetIndex = std::clamp(targetIndex, 0, n - 1);
  Transform& t = transform();
  Vec3 pos = t.position();
  // At speed 5 and a 0.1 s frame the budget is 0.5, so a point 0.2 away leaves 0.3 for the next
  // leg. Coincident points cost no budget, hence the limit of n + 1 legs: without it a looping
  // path of them would never leave the loop.
  float budget = speed * gameTime().deltaTime();
  Vec3 heading{0.0f};
  // Spend the whole step: a point reached part-way through a frame hands
  // the rest of the distance on to the next leg, so the speed stays exact.
  for (int legs = 0; legs <= n && budget > 0.0f && !finished; ++legs) {
    const Vec3 target = pointAt(targetIndex);
    const Vec3 to = target - pos;
    const float d = length(to);
    if (d > budget) {
      heading = to / d;
      pos += heading * budget;
      budget = 0.0f;
      break;
    }
    if (d > 0.0f) heading = to / d;
    pos = target;
    budget -= d;
    advanceTarget();
  }
  t.setPosition(pos);
  // Height is dropped to keep the object upright; a vertical leg, or a frame without movement,
  // leaves the rotation alone.
  if (faceTravel && sqrLength(Vec3{heading.x, 0, heading.z}) > 1e-8f) {
    const Quat want = lookRotation(normalized(Vec3{heading.x, 0, heading.z}));
    t.setRotation(turnSpeed > 0.0f ? rotateTowards(t.rotation(), want, turnSpeed * gameTime().deltaTime()) : want);
  }
}

}  // namespace zv
